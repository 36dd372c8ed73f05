#include "install/target_layout.hpp"

#include <string>
#include <vector>

#include "fs/file_operations.hpp"
#include "fs/file_status.hpp"
#include "fs/filesystem_error.hpp"
#include "fs/tree_copy.hpp"
#include "install/package_checks.hpp"
#include "verify/package_layout.hpp"
#include "verify/package_signature.hpp"

namespace tavo::install {

void create_user_folders(const fs::HeldFolder& staging) {
  for (const wchar_t* name : kUserFolders) {
    fs::HeldFolder made;
    std::error_code error = staging.create_folder(name, made);
    fs::EntryKind kind = fs::EntryKind::other;
    if (error == std::errc::file_exists && !(error = staging.entry_kind(name, kind)) && kind != fs::EntryKind::folder) {
      error = std::make_error_code(std::errc::file_exists);
    }
    if (error) throw fs::FileSystemError("create_directory", error, fs::join(staging.path(), name));
  }
}

void fill_staging_folder(HeldPackage& package, const fs::HeldFolder& staging) {
  using namespace verify;
  const fs::HashedFiles& hashed = package.hashed();
  const std::wstring software = kSourceFolderName;
  // What the payload puts into the App tree is written there once, from the payload, not first copied from the
  // software and then replaced: a scanner that opens each new program file would refuse the replacement.
  std::vector<std::wstring> replaced;
  for (std::size_t i = 0; i < kPayloadFileCount; ++i) {
    const PayloadPlacement& place = kPayloadPlacements[i];
    if (!place.replaces) continue;
    replaced.push_back(software + L"/" + place.folder + L"/" + (place.renamed != nullptr ? place.renamed : kPayloadFileNames[i]));
  }
  auto copy_tree = [&](const wchar_t* tree) {
    fs::copy_tree(package.tree(tree), staging, tree,
                  {&hashed, software + L"/" + tree, "Bundled software checksum mismatch", replaced});
  };
  copy_tree(kAppTree);
  copy_tree(kTavoTree);
  run_until_first_problem(package_checks({package.root().path(), {}, nullptr, nullptr, &package}, Stage::presets));
  if (package.has_tree(kPresetsTree)) copy_tree(kPresetsTree);

  fs::HeldFolder drivers;
  if (const std::error_code error = staging.create_folder(L"Treiber", drivers)) {
    throw fs::FileSystemError("create_directory", error, fs::join(staging.path(), L"Treiber"));
  }
  const fs::HeldFolder& payload = package.payload("Payload manifest missing");
  const fs::HashedSource payload_files{&hashed, kPayloadFolderName, "Payload checksum mismatch"};
  for (std::size_t i = 0; i < kPayloadFileCount; ++i) {
    const PayloadPlacement& place = kPayloadPlacements[i];
    fs::HeldFolder folder;
    if (place.folder != nullptr) {
      if (const std::error_code error = staging.open_folder(place.folder, folder)) {
        throw fs::FileSystemError("copy_file", error, fs::join(payload.path(), kPayloadFileNames[i]),
                                  fs::join(staging.path(), place.folder));
      }
    }
    fs::copy_file(payload, kPayloadFileNames[i], place.folder != nullptr ? folder : staging,
                  place.renamed != nullptr ? place.renamed : kPayloadFileNames[i], false, payload_files);
  }
  // The user guide is taken from the held package folder and never through a link; where the package's signature
  // was verified, only with the content that it covered.
  fs::copy_file(package.root(), kUserGuideName, staging, kUserGuideName, false, {&hashed, L"", kSignatureInvalid});
}

}  // namespace tavo::install
