#include "sys/calls_win.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/run_log.hpp"
#include "common/system_error.hpp"
#include "common/unique_resource.hpp"
#include "fs/file_holders.hpp"
#include "fs/folder_walk_win.hpp"
#include "fs/path_forms.hpp"

namespace tavo::fs {
namespace {

// A Restart Manager session, ended when done with.
struct RestartSessionTraits {
  using type = DWORD;
  static type invalid() noexcept { return static_cast<DWORD>(-1); }
  static void close(type session) noexcept { (void)sys::RmEndSession(session); }
};
using RestartSession = UniqueResource<RestartSessionTraits>;

struct WalkEnded {};  // enough files found, or the walk failed: the files found so far are asked about

struct FoundFiles {
  std::vector<std::wstring> files;
  std::string incomplete;
};

// Calls `visit(name, attributes, reparse_tag)` for each entry of the open folder `folder`, listed on that handle
// (FileIdBothDirectoryInfo; its EaSize holds the reparse tag of a reparse point, MS-FSCC 2.4.17). The staging
// folder is held with DELETE access: a listing by path that does not share deletion, as Wine's FindFirstFileExW
// opens folders, would be refused.
template <typename Visit>
std::error_code list_on_handle(HANDLE folder, Visit&& visit) {
  std::vector<LONGLONG> buffer(8192);  // 64 KiB, aligned for the entries
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!sys::GetFileInformationByHandleEx(folder, kind, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(LONGLONG)))) {
      const DWORD error = static_cast<DWORD>(last_system_error().value());
      return error == ERROR_NO_MORE_FILES ? std::error_code() : system_error_code(static_cast<int>(error));
    }
    kind = FileIdBothDirectoryInfo;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") visit(name, entry->FileAttributes, entry->EaSize);
      if (entry->NextEntryOffset == 0) break;
      bytes += entry->NextEntryOffset;
    }
  }
}

// The first `most` files below the held `folder`; links are not entered.
FoundFiles files_below(const HeldFolder& folder, std::size_t most) {
  FoundFiles found;
  const auto failed = [&found](const std::error_code& error) {
    found.incomplete = "the folder could not be listed to its end (" + run_log::error_text(error) + ")";
    throw WalkEnded{};
  };
  const auto take = [&found, most](const std::wstring& entry, DWORD attributes, DWORD reparse_tag) {
    const EntryKind kind = win_walk::entry_kind(attributes, reparse_tag);
    if (kind == EntryKind::file) {
      if (found.files.size() >= most) {
        found.incomplete = "only the first " + std::to_string(most) + " files were asked about";
        throw WalkEnded{};
      }
      found.files.push_back(entry);
    }
    return kind == EntryKind::folder;
  };
  const std::wstring root = long_path_form(folder.path()).text();
  try {
    std::vector<std::wstring> folders;
    const std::error_code error = list_on_handle(reinterpret_cast<HANDLE>(folder.native()),
                                                 [&](std::wstring_view name, DWORD attributes, DWORD tag) {
                                                   std::wstring entry = root + L"\\" + std::wstring(name);
                                                   if (take(entry, attributes, tag)) folders.push_back(std::move(entry));
                                                 });
    if (error) failed(error);
    for (std::wstring& below : folders) {
      win_walk::walk(
          below,
          [&take](const std::wstring& entry, const WIN32_FIND_DATAW& data) {
            return take(entry, data.dwFileAttributes, data.dwReserved0);
          },
          failed, failed);
    }
  } catch (const WalkEnded&) {
  }
  return found;
}

// Registers the files in groups (learn.microsoft.com/windows/win32/api/restartmanager/nf-restartmanager-
// rmregisterresources: each call is a relatively expensive write; group the files rather than one call each).
// Returns how many files were registered; a failed group ends the registration and says so in `incomplete`.
std::size_t register_files(DWORD session, const std::vector<std::wstring>& files, const HolderQuery& query,
                           std::string& incomplete) {
  const std::size_t per_group = std::max<std::size_t>(query.files_per_registration, 1);
  std::size_t registered = 0;
  std::vector<LPCWSTR> group;
  while (registered < files.size()) {
    group.clear();
    std::size_t characters = 0;
    for (std::size_t i = registered; i < files.size() && group.size() < per_group; ++i) {
      const std::size_t length = files[i].size() + 1;
      if (!group.empty() && characters + length > query.characters_per_registration) break;
      group.push_back(files[i].c_str());
      characters += length;
    }
    const DWORD error = sys::RmRegisterResources(session, static_cast<UINT>(group.size()), group.data(), 0, nullptr,
                                                 0, nullptr);
    if (error != ERROR_SUCCESS) {
      incomplete = std::to_string(files.size() - registered) + " of " + std::to_string(files.size()) +
                   " files could not be registered (" + run_log::error_text(system_error_code(static_cast<int>(error))) + ")";
      return registered;
    }
    registered += group.size();
  }
  return registered;
}

// RmGetList's answer: asked with room for none first, then with the room it says it needs, again as long as the
// list grew in between (ERROR_MORE_DATA).
DWORD list_holders(DWORD session, std::vector<RM_PROCESS_INFO>& holders) {
  for (int round = 0; round < 4; ++round) {
    UINT needed = 0;
    UINT count = static_cast<UINT>(holders.size());
    DWORD reasons = RmRebootReasonNone;
    const DWORD error = sys::RmGetList(session, &needed, &count, holders.empty() ? nullptr : holders.data(), &reasons);
    if (error == ERROR_SUCCESS) {
      holders.resize(std::min<std::size_t>(count, holders.size()));
      return ERROR_SUCCESS;
    }
    if (error != ERROR_MORE_DATA) return error;
    holders.resize(needed);
  }
  return ERROR_MORE_DATA;
}

}  // namespace

// learn.microsoft.com/windows/win32/api/restartmanager/nf-restartmanager-rmstartsession, -rmregisterresources,
// -rmgetlist, -rmendsession: one session, the files registered in groups, then the list of the applications that
// use them.
FileHolders file_holders(const HeldFolder& folder, const HolderQuery& query) noexcept {
  FileHolders holders;
  try {
    FoundFiles found = files_below(folder, query.most_files);
    holders.incomplete = std::move(found.incomplete);
    if (found.files.empty()) return holders;
    DWORD handle = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    if (const DWORD error = sys::RmStartSession(&handle, 0, key); error != ERROR_SUCCESS) {
      holders.incomplete = "the Restart Manager could not be asked (" +
                           run_log::error_text(system_error_code(static_cast<int>(error))) + ")";
      return holders;
    }
    const RestartSession session(handle);
    std::string not_registered;
    if (register_files(session.get(), found.files, query, not_registered) == 0) {
      holders.incomplete = not_registered;
      return holders;
    }
    if (!not_registered.empty()) {
      holders.incomplete = holders.incomplete.empty() ? not_registered : holders.incomplete + "; " + not_registered;
    }
    std::vector<RM_PROCESS_INFO> listed;
    if (const DWORD error = list_holders(session.get(), listed); error != ERROR_SUCCESS) {
      holders.incomplete = "the Restart Manager named nobody (" + run_log::error_text(system_error_code(static_cast<int>(error))) + ")";
      return holders;
    }
    for (const RM_PROCESS_INFO& holder : listed) {
      const wchar_t* const end = std::find(std::begin(holder.strAppName), std::end(holder.strAppName), L'\0');
      const std::wstring name(std::begin(holder.strAppName), end);
      if (!name.empty() && std::find(holders.names.begin(), holders.names.end(), name) == holders.names.end()) {
        holders.names.push_back(name);
      }
    }
    return holders;
  } catch (...) {
    return {{}, "out of memory"};  // nobody is named
  }
}

}  // namespace tavo::fs
