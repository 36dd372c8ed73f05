#include "install/installation_contents.hpp"

#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "common/system_error.hpp"
#include "fs/filesystem_error.hpp"
#include "install/installation_names.hpp"
#include "install/target_layout.hpp"
#include "verify/package_layout.hpp"

namespace tavo::install {
namespace {

std::wstring_view folder_of(std::wstring_view place) {
  const std::size_t last = place.find_last_of(L'/');
  return last == std::wstring_view::npos ? std::wstring_view() : place.substr(0, last);
}

std::wstring_view name_of(std::wstring_view place) {
  const std::size_t last = place.find_last_of(L'/');
  return last == std::wstring_view::npos ? place : place.substr(last + 1);
}

// Looks at each entry once and holds each folder that entries below it need, opened from its held parent.
class Presence {
 public:
  explicit Presence(const fs::HeldFolder& root) : root_(root) {}

  void require(std::wstring_view place, fs::EntryKind kind) {
    // The software may list what the payload replaces ("App/Bin/TavoDrv.dll"): each place is looked at once.
    if (!required_.emplace(place).second) return;
    if (kind == fs::EntryKind::folder) {
      (void)folder(place);
      return;
    }
    const fs::HeldFolder* parent = folder(folder_of(place));
    if (parent != nullptr) (void)check(*parent, place, kind);
  }

  std::vector<MissingEntry> take_missing() { return std::move(missing_); }

 private:
  // Whether the entry `place` in `parent` is of the kind required; what it is not goes to the list.
  bool check(const fs::HeldFolder& parent, std::wstring_view place, fs::EntryKind required) {
    fs::EntryKind kind{};
    if (const std::error_code error = parent.entry_kind(name_of(place), kind)) {
      if (error != ErrorCondition::not_found) throw fs::FileSystemError("status", error, fs::join(root_.path(), place));
      missing_.push_back({std::wstring(place), "missing"});
      return false;
    }
    if (kind == required) return true;
    missing_.push_back({std::wstring(place), kind == fs::EntryKind::link        ? "a link"
                                             : required == fs::EntryKind::folder ? "not a folder"
                                                                                 : "not a plain file"});
    return false;
  }

  // The held folder `place`, or null when it (or a folder above it, named already) is not a folder.
  const fs::HeldFolder* folder(std::wstring_view place) {
    if (place.empty()) return &root_;
    const auto known = folders_.find(place);
    if (known != folders_.end()) return known->second.get();
    std::unique_ptr<fs::HeldFolder> held;
    const fs::HeldFolder* parent = folder(folder_of(place));
    if (parent != nullptr && check(*parent, place, fs::EntryKind::folder)) {
      held = std::make_unique<fs::HeldFolder>();
      if (const std::error_code error = parent->open_folder(name_of(place), *held)) {
        throw fs::FileSystemError("open", error, fs::join(root_.path(), place));
      }
    }
    return folders_.emplace(std::wstring(place), std::move(held)).first->second.get();
  }

  const fs::HeldFolder& root_;
  std::map<std::wstring, std::unique_ptr<fs::HeldFolder>, std::less<>> folders_;
  std::vector<MissingEntry> missing_;
  std::set<std::wstring, std::less<>> required_;
};

}  // namespace

std::vector<MissingEntry> missing_installation_entries(const fs::HeldFolder& target, const fs::HashedFiles& hashed) {
  using namespace verify;
  Presence presence(target);
  for (const wchar_t* folder : {kAppTree, kTavoTree}) presence.require(folder, fs::EntryKind::folder);
  const std::wstring software = std::wstring(kSourceFolderName) + L"/";
  hashed.for_each([&](const std::wstring& place, const fs::Fingerprint&) {
    if (place.compare(0, software.size(), software) != 0) return;
    std::wstring inside = place.substr(software.size());
    for (wchar_t& c : inside) c = c == L'\\' ? L'/' : c;
    const std::wstring_view tree = std::wstring_view(inside).substr(0, inside.find(L'/'));
    if (tree == kAppTree || tree == kTavoTree || tree == kPresetsTree) presence.require(inside, fs::EntryKind::file);
  });
  for (std::size_t i = 0; i < kPayloadFileCount; ++i) {
    const PayloadPlacement& place = kPayloadPlacements[i];
    std::wstring installed = place.folder != nullptr ? std::wstring(place.folder) + L"/" : std::wstring();
    installed += place.renamed != nullptr ? place.renamed : kPayloadFileNames[i];
    presence.require(installed, fs::EntryKind::file);
  }
  presence.require(kUserGuideName, fs::EntryKind::file);
  presence.require(kMarkerName, fs::EntryKind::file);
  for (const wchar_t* folder : kUserFolders) presence.require(folder, fs::EntryKind::folder);
  return presence.take_missing();
}

}  // namespace tavo::install
