#include "sys/calls_posix.hpp"

#include <cerrno>
#include <optional>
#include <string>

#include "sys/handles_posix.hpp"
#include "common/system_error.hpp"
#include "common/utf8.hpp"
#include "fs/write_all_posix.hpp"
#include "install/private_profile.hpp"

namespace tavo::install {
namespace {

bool read_all(int fd, std::string& bytes) {
  char buffer[16384];
  for (;;) {
    const ssize_t got = sys::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

bool write_all_at_start(int fd, const std::string& bytes) {
  if (sys::lseek(fd, 0, SEEK_SET) != 0) return false;
  if (fs::posix_io::write_all(fd, bytes)) return false;
  return sys::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
}

// Rewrites the open file `fd` with the bytes `edit` makes of its old ones, and closes it.
template <typename Edit>
std::error_code rewrite(posix::UniqueFd fd, Edit&& edit) {
  struct stat status {};
  if (sys::fstat(fd.get(), &status) != 0) return last_system_error();
  if (!S_ISREG(status.st_mode)) return system_error_code(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
  // A file without any write permission is read-only, also to the superuser, as Windows treats its
  // read-only attribute.
  if ((status.st_mode & 0222) == 0) return system_error_code(EACCES);

  std::string bytes;
  if (!read_all(fd.get(), bytes)) return last_system_error();
  const std::optional<std::string> edited = edit(bytes);
  if (!edited) return std::make_error_code(std::errc::invalid_argument);
  if (!write_all_at_start(fd.get(), *edited)) return last_system_error();
  if (sys::close(fd.release()) != 0) return last_system_error();
  return {};
}

}  // namespace

std::error_code write_private_profile_string(std::wstring_view section, std::wstring_view key,
                                             std::wstring_view value, const fs::Path& file) {
  // Like the Windows writer, a missing file is created.
  posix::UniqueFd fd(sys::open(utf8_from_wide(file.text()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (!fd) return last_system_error();
  return rewrite(std::move(fd), [&](const std::string& bytes) {
    return with_private_profile_string(bytes, section, key, value);
  });
}

std::error_code write_private_profile_strings(const fs::HeldFolder& folder, std::wstring_view name,
                                              const std::vector<ProfileEntry>& entries, std::size_t& refused) {
  // O_NONBLOCK: a FIFO put there does not hold the run; it is then refused as not a plain file.
  posix::UniqueFd fd(sys::openat(static_cast<int>(folder.native()), utf8_from_wide(std::wstring(name)).c_str(),
                                 O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return last_system_error();
  return rewrite(std::move(fd), [&](const std::string& bytes) {
    return detail::with_private_profile_strings(bytes, entries, refused);
  });
}

}  // namespace tavo::install
