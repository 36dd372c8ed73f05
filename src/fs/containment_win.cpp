#include "sys/calls_win.hpp"

#include <string>
#include <vector>

#include "common/progress.hpp"
#include "common/system_error.hpp"
#include "sys/handles_win.hpp"
#include "fs/containment.hpp"
#include "fs/folder_entries_win.hpp"
#include "fs/reparse_tags_win.hpp"

namespace tavo::fs {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

// Down through the tree. Not strict, a folder that cannot be opened or listed is passed over (it cannot
// receive anything through this walk either).
std::error_code detail::search_on_disk(const HeldFolder& folder, const HeldFolder& tree, bool strict, bool& within) {
  within = false;
  // The held folder's own identity: the 128-bit file id, as the search below reads it of every folder.
  FileIdentity wanted;
  if (const std::error_code error = folder.identity(wanted)) return error;
  std::vector<std::wstring> pending{long_path_text(tree.path().text())};
  while (!pending.empty()) {
    progress::still_working();
    std::wstring path = std::move(pending.back());
    pending.pop_back();
    const win::UniqueFileHandle entry(sys::CreateFileW(path.c_str(), 0, kShareAll,
                                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FileIdentity identity;
    const std::error_code unread = entry ? identity_of(reinterpret_cast<std::intptr_t>(entry.get()), identity)
                                         : last_system_error();
    if (!unread && identity == wanted) return (within = true, std::error_code());
    if (unread && strict) return unread;
    // Listed from a handle of its own, opened for listing (an open without access, which gives the identity
    // above, lists nothing), in batches.
    const win::UniqueFileHandle listed(sys::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE, kShareAll,
                                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!listed) {
      if (strict) return last_system_error();
      continue;
    }
    win_walk::FolderEntries entries(listed.get());
    std::error_code ended;
    while (const FILE_FULL_DIR_INFO* found = entries.next(ended)) {
      const DWORD attributes = found->FileAttributes;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
      std::wstring below = path + (path.back() == L'\\' ? L"" : L"\\");
      below.append(found->FileName, found->FileNameLength / sizeof(wchar_t));
      // Links are not entered (the link check refuses them in the trees that are copied); data reparse points
      // (cloud files) are plain folders. The listing shows the reparse point, the entry itself its tag.
      DWORD own = attributes;
      if (win_reparse::is_listed_link(below.c_str(), own)) continue;
      pending.push_back(std::move(below));
    }
    if (strict && ended) return ended;
  }
  return {};
}

}  // namespace tavo::fs
