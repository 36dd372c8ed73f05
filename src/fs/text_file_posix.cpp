#include "sys/calls_posix.hpp"

#include "sys/handles_posix.hpp"
#include "common/system_error.hpp"
#include "common/utf8.hpp"
#include "fs/text_file.hpp"
#include "fs/write_all_posix.hpp"

namespace tavo::fs {

namespace {

// The descriptor of the own text file `name` in the folder `dir`, or -1 with `error`.
int create_at(int dir, const std::string& name, bool new_only, std::error_code& error, mode_t mode = 0666) {
  // O_NOFOLLOW: a link (even a dangling one) is refused rather than written through; O_NONBLOCK: a FIFO
  // without a reader does not hold the run. Nothing is truncated before the file has proven to be our own.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (new_only ? O_EXCL : 0);
  posix::UniqueFd file(dir == AT_FDCWD ? sys::open(name.c_str(), flags, mode)
                                       : sys::openat(dir, name.c_str(), flags, mode));
  if (!file) {
    error = last_system_error();
    return -1;
  }
  struct stat status {};
  if (sys::fstat(file.get(), &status) != 0) {
    error = last_system_error();
    return -1;
  }
  if (!S_ISREG(status.st_mode) || status.st_nlink != 1) {
    error = std::make_error_code(S_ISREG(status.st_mode) ? std::errc::too_many_links
                                                         : std::errc::operation_not_supported);
    return -1;
  }
  if (sys::ftruncate(file.get(), 0) != 0) {
    error = last_system_error();
    return -1;
  }
  return file.release();
}

}  // namespace

std::optional<OwnTextFile> OwnTextFile::create(const Path& path, bool new_only, std::error_code& error) {
  const int fd = create_at(AT_FDCWD, utf8_from_wide(path.text()), new_only, error);
  if (fd < 0) return std::nullopt;
  return OwnTextFile(fd);
}

std::optional<OwnTextFile> OwnTextFile::create_private(const Path& path, std::error_code& error) {
  const int fd = create_at(AT_FDCWD, utf8_from_wide(path.text()), true, error, 0600);
  if (fd < 0) return std::nullopt;
  return OwnTextFile(fd);
}

std::optional<OwnTextFile> OwnTextFile::create(const HeldFolder& folder, std::wstring_view name, bool new_only,
                                               std::error_code& error) {
  const int fd = create_at(static_cast<int>(folder.native()), utf8_from_wide(std::wstring(name)), new_only, error);
  if (fd < 0) return std::nullopt;
  return OwnTextFile(fd);
}

std::error_code OwnTextFile::flush_to_device() noexcept {
  return sys::fsync(static_cast<int>(handle_.get())) == 0 ? std::error_code() : last_system_error();
}

std::error_code OwnTextFile::write(std::string_view text) noexcept {
  return posix_io::write_all(static_cast<int>(handle_.get()), text);
}

std::error_code OwnTextFile::close() noexcept {
  if (sys::close(static_cast<int>(handle_.release())) != 0) return last_system_error();
  return {};
}

}  // namespace tavo::fs
