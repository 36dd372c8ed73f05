#include "sys/calls_posix.hpp"

#include <cerrno>
#include <string>

#include "common/system_error.hpp"
#include "common/utf8.hpp"
#include "fs/file_identity_posix.hpp"
#include "fs/folder_walk_posix.hpp"
#include "fs/held_folder.hpp"

namespace tavo::fs {
namespace {

// Opens the folder `name` in `dir` without following a link (link_met() for one).
int open_folder_at(int dir, const char* name, std::error_code& error) noexcept {
  posix::UniqueFd fd;
  if ((error = posix_walk::open_folder_fd(dir, name, O_NOFOLLOW, fd))) return -1;
  return fd.release();
}

}  // namespace

std::error_code link_met() noexcept { return system_error_code(ELOOP); }

std::error_code entry_swapped() noexcept { return system_error_code(ESTALE); }

std::error_code HeldFolder::open(const Path& path, HeldFolder& folder) {
  const int fd = sys::open(utf8_from_wide(path.text()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_system_error();
  folder.handle_.reset(fd);
  folder.path_ = path;
  return {};
}

std::error_code HeldFolder::identity_reached(const Path& path, FileIdentity& identity) {
  struct stat status {};
  if (sys::stat(utf8_from_wide(path.text()).c_str(), &status) != 0) return last_system_error();
  identity = posix_identity::of_status(status);
  return {};
}

std::error_code HeldFolder::open_folder(std::wstring_view relative, HeldFolder& folder, Hold) const {
  sys::UniquePlatformHandle current;
  int dir = static_cast<int>(handle_.get());
  Path path = path_;
  for (const std::wstring_view name : detail::names_of(relative)) {
    std::error_code error;
    const int fd = open_folder_at(dir, utf8_from_wide(std::wstring(name)).c_str(), error);
    if (fd < 0) return error;
    current.reset(fd);
    dir = fd;
    path = join(path, name);
  }
  if (!current) {  // nothing but separators: this folder again
    current.reset(sys::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current) return last_system_error();
  }
  folder.handle_ = std::move(current);
  folder.path_ = std::move(path);
  return {};
}

std::error_code HeldFolder::create_folder(std::wstring_view name, HeldFolder& folder, Hold) const {
  const std::string native_name = utf8_from_wide(std::wstring(name));
  const int dir = static_cast<int>(handle_.get());
  if (sys::mkdirat(dir, native_name.c_str(), 0777) != 0) return last_system_error();
  std::error_code error;
  const int fd = open_folder_at(dir, native_name.c_str(), error);
  if (fd < 0) return error;
  folder.handle_.reset(fd);
  folder.path_ = join(path_, name);
  return {};
}

std::error_code HeldFolder::has_entry(std::wstring_view name, bool& exists) const {
  FileIdentity ignored;
  const std::error_code error =
      posix_identity::of_entry(static_cast<int>(handle_.get()), utf8_from_wide(std::wstring(name)).c_str(), ignored);
  exists = !error;
  return !error || error == std::errc::no_such_file_or_directory ? std::error_code() : error;
}

std::error_code HeldFolder::entry_kind(std::wstring_view name, EntryKind& kind) const {
  return posix_walk::entry_kind_at(static_cast<int>(handle_.get()), utf8_from_wide(std::wstring(name)).c_str(), kind);
}

std::error_code HeldFolder::rename_entry(std::wstring_view from, std::wstring_view to,
                                         const FileIdentity& expected) const {
  // POSIX renames by name only: the name must lead to the expected folder right before the rename, and the
  // new name to it right after.
  const int dir = static_cast<int>(handle_.get());
  const std::string from_name = utf8_from_wide(std::wstring(from));
  const std::string to_name = utf8_from_wide(std::wstring(to));
  FileIdentity found;
  if (const std::error_code error = posix_identity::of_entry(dir, from_name.c_str(), found)) return error;
  if (found != expected) return entry_swapped();
  if (sys::renameat2(dir, from_name.c_str(), dir, to_name.c_str(), RENAME_NOREPLACE) != 0) return last_system_error();
  if (const std::error_code error = posix_identity::of_entry(dir, to_name.c_str(), found)) return error;
  if (found == expected) return {};
  // Swapped in the instant between the look and the rename: what was renamed is somebody else's entry (a link
  // to a folder of the user's, say). It goes back to the name it came from, never replacing anything, so the
  // target never shows it; the entry itself, and whatever it leads to, is not touched.
  (void)sys::renameat2(dir, to_name.c_str(), dir, from_name.c_str(), RENAME_NOREPLACE);
  return entry_swapped();
}

std::error_code HeldFolder::rename_in(const HeldFolder& parent, std::wstring_view from, std::wstring_view to) const {
  // POSIX has no rename of an open folder: by name, checked before and after.
  FileIdentity held;
  if (const std::error_code error = identity(held)) return error;
  return parent.rename_entry(from, to, held);
}

std::error_code HeldFolder::flush_entries() const {
  return sys::fsync(static_cast<int>(handle_.get())) == 0 ? std::error_code() : last_system_error();
}

std::error_code HeldFolder::identity(FileIdentity& identity) const {
  return identity_of(handle_.get(), identity);
}

std::error_code HeldFolder::volume_space(VolumeSpace& space) const {
  struct statvfs status {};
  if (sys::fstatvfs(static_cast<int>(handle_.get()), &status) != 0) return last_system_error();
  // f_bavail and f_favail: what an ordinary user may still use, the blocks and inodes reserved for root left out.
  space.available_bytes = static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
  space.cluster_bytes = status.f_frsize;
  // A file system without a fixed number of inodes (btrfs, a tmpfs without nr_inodes) reports none at all.
  space.free_entries.reset();
  if (status.f_files != 0) space.free_entries = static_cast<std::uint64_t>(status.f_favail);
  return {};
}

Path HeldFolder::current_path() const {
  const std::string link = "/proc/self/fd/" + std::to_string(handle_.get());
  char buffer[4096];
  const ssize_t length = sys::readlink(link.c_str(), buffer, sizeof buffer);
  // A folder deleted meanwhile reads " (deleted)" at its end: then its last known path is as good.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer || buffer[0] != '/') return path_;
  return Path(wide_from_utf8(std::string(buffer, static_cast<std::size_t>(length))));
}

}  // namespace tavo::fs
