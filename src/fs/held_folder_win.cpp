#include "sys/calls_win.hpp"

#include <string>
#include <vector>

#include "common/run_log.hpp"
#include "common/system_error.hpp"
#include "fs/durability_win.hpp"
#include "fs/held_folder.hpp"
#include "fs/folder_walk_win.hpp"
#include "fs/reparse_tags.hpp"
#include "sys/handles_win.hpp"
#include "sys/this_process.hpp"

namespace tavo::fs {
namespace {

HANDLE as_handle(std::intptr_t value) noexcept { return reinterpret_cast<HANDLE>(value); }

// Listing takes part in share checks (MS-FSA 2.1.5.1.2.2: read-data, which listing a folder is, does; reading
// attributes alone does not). Shared for reading and writing but not for deletion: while the folder is held,
// nobody can rename, delete or replace it, and on Windows no folder above it can be renamed either.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// Renaming through the handle needs DELETE access (SetFileInformationByHandle). Held so, the folder also keeps
// out anybody who opens it without FILE_SHARE_DELETE.
DWORD folder_access(Hold hold) noexcept { return kFolderAccess | (hold == Hold::renaming ? DELETE : 0); }
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The path by which the entry `name` of the folder `folder` is reached, in long-path form: "\\?\" paths take no
// "/" and no relative parts, so names are joined with "\".
std::wstring entry_path(const Path& folder, std::wstring_view name) {
  std::wstring path = long_path_text(folder.text());
  if (path.empty() || path.back() != L'\\') path += L'\\';
  path += name;
  return path;
}

// Opens the folder at `path` and holds it. Not following: a link (by its reparse tag) fails with link_met().
// A handle that shows no reparse point where the entry's own attributes show one was opened through a link
// (or the entry changed in between): that is refused as a link too.
std::error_code try_open_held(const std::wstring& path, bool follow, sys::UniquePlatformHandle& held,
                              Hold hold) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  sys::UniquePlatformHandle handle(reinterpret_cast<std::intptr_t>(
      sys::CreateFileW(path.c_str(), folder_access(hold), kFolderShare, nullptr, OPEN_EXISTING, flags, nullptr)));
  if (as_handle(handle.get()) == INVALID_HANDLE_VALUE) return last_system_error();
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!sys::GetFileInformationByHandleEx(as_handle(handle.get()), FileAttributeTagInfo, &info, sizeof info)) {
    return last_system_error();
  }
  if (!follow) {
    if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && is_link_tag(info.ReparseTag)) return link_met();
    const DWORD own = sys::GetFileAttributesW(path.c_str());
    if (own == INVALID_FILE_ATTRIBUTES) return last_system_error();
    if ((own & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      return link_met();
    }
  }
  if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return system_error_code(ERROR_DIRECTORY);
  // A folder reached by following lies on a disk: the entries opened in it and below it without following any
  // are then files on that disk, and need no look of their own (win_copy::refuse_link_or_folder).
  const DWORD type = follow ? sys::GetFileType(as_handle(handle.get())) : FILE_TYPE_DISK;
  if (type == FILE_TYPE_UNKNOWN && last_system_error()) return last_system_error();  // else NO_ERROR: unknown
  if (type != FILE_TYPE_DISK) return system_error_code(ERROR_INVALID_FUNCTION);
  held = std::move(handle);
  return {};
}

// Says in the run log that another program held a folder, and whether it let go in time.
void note_wait(const std::wstring& path, unsigned attempts, std::uint64_t waited, bool opened) {
  if (!run_log::active()) return;
  run_log::note("Folder " + run_log::quoted(without_long_path_prefix(path)) +
                " held by another program (a scanner or a synchronising client, ERROR_SHARING_VIOLATION): " +
                (opened ? "opened at attempt " + std::to_string(attempts) + " after waiting "
                        : "still held after " + std::to_string(attempts) + " attempts and ") +
                std::to_string(waited) + " ms");
}

// try_open_held, waiting for another program that holds the folder: a scanner or a synchronising client
// (OneDrive) opens a new folder at once and may hold it without sharing what the held open needs (DELETE, or no
// FILE_SHARE_DELETE beside its own), ERROR_SHARING_VIOLATION for a moment. Retried for a bounded time, as the
// final rename is.
std::error_code open_held(const std::wstring& path, bool follow, sys::UniquePlatformHandle& held,
                          Hold hold = Hold::listing) {
  const std::uint64_t start = monotonic_milliseconds();
  for (unsigned attempt = 1;; ++attempt) {
    const std::error_code error = try_open_held(path, follow, held, hold);
    if (!error && attempt > 1) note_wait(path, attempt, monotonic_milliseconds() - start, true);
    if (error.value() != ERROR_SHARING_VIOLATION || error.category() != system_category()) return error;
    const std::uint64_t waited = monotonic_milliseconds() - start;
    if (waited >= kHeldFolderWaitMilliseconds) {
      note_wait(path, attempt, waited, false);
      return error;
    }
    sleep_milliseconds(kHeldFolderPauseMilliseconds);
  }
}

// The identity of the entry at `path` itself, not followed unless `follow`.
// An open for attributes alone takes no part in share checks (MS-FSA 2.1.5.1.2.1): another program that holds
// the entry (a scanner, a synchronising client) is no obstacle, and it is not held.
std::error_code identity_at(const std::wstring& path, FileIdentity& identity, bool follow = false) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const win::UniqueFileHandle entry(
      sys::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!entry) return last_system_error();
  return identity_of(reinterpret_cast<std::intptr_t>(entry.get()), identity);
}

}  // namespace

// ERROR_STOPPED_ON_SYMLINK (681, "The create operation stopped after reaching a symbolic link"), which the
// headers at hand do not name. https://learn.microsoft.com/windows/win32/debug/system-error-codes--500-999-
std::error_code link_met() noexcept { return system_error_code(681); }

std::error_code entry_swapped() noexcept { return system_error_code(ERROR_FILE_INVALID); }

std::error_code HeldFolder::open(const Path& path, HeldFolder& folder) {
  if (const std::error_code error = open_held(long_path_text(path.text()), true, folder.handle_)) return error;
  folder.path_ = path;
  return {};
}

std::error_code HeldFolder::identity_reached(const Path& path, FileIdentity& identity) {
  return identity_at(long_path_text(path.text()), identity, true);
}

std::error_code HeldFolder::open_folder(std::wstring_view relative, HeldFolder& folder, Hold hold) const {
  // Each folder on the way is held until the next one is: none of them can be swapped meanwhile.
  sys::UniquePlatformHandle current;
  Path path = path_;
  const std::vector<std::wstring_view> names = detail::names_of(relative);
  for (std::size_t i = 0; i < names.size(); ++i) {
    sys::UniquePlatformHandle next;
    const Hold this_hold = i + 1 == names.size() ? hold : Hold::listing;
    if (const std::error_code error = open_held(entry_path(path, names[i]), false, next, this_hold)) return error;
    current = std::move(next);
    path = join(path, names[i]);
  }
  if (!current) {
    if (const std::error_code error = open_held(long_path_text(path_.text()), false, current, hold)) return error;
  }
  folder.handle_ = std::move(current);
  folder.path_ = std::move(path);
  return {};
}

std::error_code HeldFolder::create_folder(std::wstring_view name, HeldFolder& folder, Hold hold) const {
  const std::wstring path = entry_path(path_, name);
  if (!sys::CreateDirectoryW(path.c_str(), nullptr)) return last_system_error();
  if (const std::error_code error = open_held(path, false, folder.handle_, hold)) return error;
  folder.path_ = join(path_, name);
  return {};
}

std::error_code HeldFolder::has_entry(std::wstring_view name, bool& exists) const {
  exists = sys::GetFileAttributesW(entry_path(path_, name).c_str()) != INVALID_FILE_ATTRIBUTES;
  if (exists) return {};
  const std::error_code error = last_system_error();
  return error == ErrorCondition::not_found ? std::error_code() : error;
}

std::error_code HeldFolder::entry_kind(std::wstring_view name, EntryKind& kind) const {
  // The entry itself, opened without following it, gives its own attributes and reparse tag. Not a listing of
  // this folder: the staging folder is held with DELETE access, and a listing that does not share deletion
  // (Wine's FindFirstFileExW) would be refused.
  const win::UniqueFileHandle entry(sys::CreateFileW(entry_path(path_, name).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                                     nullptr, OPEN_EXISTING,
                                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!entry) return last_system_error();
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!sys::GetFileInformationByHandleEx(entry.get(), FileAttributeTagInfo, &info, sizeof info)) return last_system_error();
  kind = win_walk::entry_kind(info.FileAttributes, info.ReparseTag);
  return {};
}

std::error_code HeldFolder::rename_entry(std::wstring_view from, std::wstring_view to,
                                         const FileIdentity& expected) const {
  const std::wstring from_path = entry_path(path_, from);
  const std::wstring to_path = entry_path(path_, to);
  FileIdentity found;
  if (const std::error_code error = identity_at(from_path, found)) return error;
  if (found != expected) return entry_swapped();
  // No MOVEFILE_REPLACE_EXISTING: anything at `to` fails the rename with ERROR_ALREADY_EXISTS.
  // MOVEFILE_WRITE_THROUGH is documented only for a move made as a copy and a delete (to another volume);
  // for this rename in one folder it promises nothing. What the rename makes visible was flushed before it.
  if (!sys::MoveFileExW(from_path.c_str(), to_path.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    return last_system_error();
  }
  if (const std::error_code error = identity_at(to_path, found)) return error;
  return found == expected ? std::error_code() : entry_swapped();
}

std::error_code HeldFolder::rename_in(const HeldFolder& parent, std::wstring_view from, std::wstring_view to) const {
  (void)from;  // the handle names the folder
  // FILE_RENAME_INFO takes a bare name relative to the current folder, not to the folder's own parent, and
  // RootDirectory is for relative names only: the new name is given as a whole "\\?\" path, in the parent
  // that is held (and so keeps its path). ReplaceIfExists false: anything at `to` fails the rename.
  const std::wstring target = entry_path(parent.path_, to);
  const std::size_t name_bytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  target.copy(info->FileName, target.size());  // the zeroed buffer ends the name
  if (!sys::SetFileInformationByHandle(as_handle(handle_.get()), FileRenameInfo, info,
                                       static_cast<DWORD>(buffer.size()))) {
    return last_system_error();
  }
  // The handle was renamed, not a name: what stands at `to` now is this folder, unless the system put it
  // elsewhere (Wine 8 takes some names relative to the current folder).
  FileIdentity held;
  FileIdentity found;
  if (const std::error_code error = identity(held)) return error;
  if (const std::error_code error = identity_at(target, found)) return error;
  return found == held ? std::error_code() : entry_swapped();
}

std::error_code HeldFolder::flush_entries() const {
  // A second handle with the right to add entries: a flush needs write or append access (NtFlushBuffersFileEx),
  // and a folder's handle is flushed with the flags 0 only where the file system supports it. Shared in every
  // way, and only for this flush.
  const win::UniqueFileHandle folder(sys::CreateFileW(long_path_text(path_.text()).c_str(),
                                                      FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | SYNCHRONIZE, kShareAll,
                                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return last_system_error();
  return flush_handle(folder.get(), FlushDepth::with_device_cache) ? std::error_code() : last_system_error();
}

std::error_code HeldFolder::identity(FileIdentity& identity) const { return identity_of(handle_.get(), identity); }

namespace {

// The bytes per cluster of the volume that `folder` (long-path form, ending in a backslash) lies on; 0 when it
// cannot be had. GetDiskFreeSpaceW takes only a volume's root (learn.microsoft.com/windows/win32/api/fileapi/
// nf-fileapi-getdiskfreespacew); GetVolumePathNameW finds it, a volume mounted in a folder included, and wants
// room for the whole path (learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-getvolumepathnamew).
std::uint64_t cluster_bytes_of(const std::wstring& folder) {
  std::vector<wchar_t> root(folder.size() + 2, L'\0');
  if (!sys::GetVolumePathNameW(folder.c_str(), root.data(), static_cast<DWORD>(root.size()))) return 0;
  DWORD sectors_per_cluster = 0;
  DWORD bytes_per_sector = 0;
  DWORD free_clusters = 0;
  DWORD total_clusters = 0;
  if (!sys::GetDiskFreeSpaceW(root.data(), &sectors_per_cluster, &bytes_per_sector, &free_clusters,
                              &total_clusters)) {
    return 0;
  }
  return static_cast<std::uint64_t>(sectors_per_cluster) * bytes_per_sector;
}

}  // namespace

std::error_code HeldFolder::volume_space(VolumeSpace& space) const {
  // The caller's share, after disk quotas; a folder path (UNC ones included) ends in a backslash.
  std::wstring folder = long_path_text(path_.text());
  if (folder.empty() || folder.back() != L'\\') folder += L'\\';
  ULARGE_INTEGER available{};
  if (!sys::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return last_system_error();
  space.available_bytes = available.QuadPart;
  space.cluster_bytes = cluster_bytes_of(folder);
  space.free_entries.reset();  // NTFS, FAT and exFAT have no fixed count of entries that a program can ask for
  return {};
}

Path HeldFolder::current_path() const {
  // The final path of the handle: junctions, symbolic links and subst drive letters resolved.
  std::wstring buffer(32768, L'\0');
  const DWORD length = sys::GetFinalPathNameByHandleW(as_handle(handle_.get()), buffer.data(),
                                                      static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
  if (length == 0 || length >= buffer.size()) return path_;
  buffer.resize(length);
  return Path(std::move(buffer));
}

}  // namespace tavo::fs
