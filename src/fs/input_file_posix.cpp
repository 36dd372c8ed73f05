#include "sys/calls_posix.hpp"

#include <cerrno>
#include <string>

#include "common/system_error.hpp"
#include "common/utf8.hpp"
#include "fs/file_identity_posix.hpp"
#include "fs/input_file.hpp"

namespace tavo::fs {

namespace {

// Files smaller than this are read in one or two reads: the default readahead covers them, no advice needed.
constexpr off_t kAdvisedSize = off_t{1} << 20;

// Only a plain file is read (a pipe would block, a device never end); a big one is told it is read once.
// `opened` receives what the file looks like now.
std::error_code ready_for_reading(int fd, Fingerprint& opened) noexcept {
  struct stat info {};
  if (sys::fstat(fd, &info) != 0) return last_system_error();
  if (!S_ISREG(info.st_mode)) return system_error_code(S_ISDIR(info.st_mode) ? EISDIR : EOPNOTSUPP);
  opened = posix_identity::fingerprint_of_status(info);
  // A hint only: a refusal changes nothing.
  if (info.st_size >= kAdvisedSize) (void)sys::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return {};
}

}  // namespace

std::optional<InputFile> InputFile::open(const Path& path, std::error_code& error) {
  if (path.has_embedded_nul()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  // O_NONBLOCK keeps the open of a pipe from waiting for a writer; it changes nothing for a regular file.
  const int fd =
      sys::open(utf8_from_wide(path.text()).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = last_system_error();
    return std::nullopt;
  }
  InputFile file(fd);
  if ((error = ready_for_reading(fd, file.opened_))) return std::nullopt;
  return file;
}

std::optional<InputFile> InputFile::open_at(const HeldFolder& folder, std::wstring_view name, std::error_code& error) {
  const int fd = sys::openat(static_cast<int>(folder.native()), utf8_from_wide(std::wstring(name)).c_str(),
                             O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) {
    error = last_system_error();
    return std::nullopt;
  }
  InputFile file(fd);
  if ((error = ready_for_reading(fd, file.opened_))) return std::nullopt;
  return file;
}

std::optional<std::uint64_t> InputFile::size_at_opening() const noexcept { return opened_.size; }

std::error_code InputFile::opening_fingerprint(Fingerprint& fingerprint) const noexcept {
  fingerprint = opened_;
  return {};
}

std::optional<std::size_t> InputFile::read(unsigned char* buffer, std::size_t size) noexcept {
  for (;;) {
    const ssize_t count = sys::read(static_cast<int>(handle_.get()), buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return std::nullopt;
  }
}

}  // namespace tavo::fs
