#pragma once
// The identity of a file natively: its device and inode. POSIX build only.

#include "sys/calls_posix.hpp"

#include <system_error>

#include "common/system_error.hpp"
#include "fs/file_identity.hpp"

namespace tavo::fs::posix_identity {

inline FileIdentity of_status(const struct stat& status) noexcept {
  return {static_cast<std::uint64_t>(status.st_dev), 0, static_cast<std::uint64_t>(status.st_ino)};
}

// The fingerprint that the status of an open file gives.
inline Fingerprint fingerprint_of_status(const struct stat& status) noexcept {
  Fingerprint fingerprint;
  fingerprint.identity = of_status(status);
  fingerprint.size = static_cast<std::uint64_t>(status.st_size);
  fingerprint.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  fingerprint.changed = static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
  return fingerprint;
}

// The identity of the entry `name` in the folder `dir` itself, a link not followed; nothing there is an
// error (ENOENT).
inline std::error_code of_entry(int dir, const char* name, FileIdentity& identity) noexcept {
  struct stat status {};
  if (sys::fstatat(dir, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return last_system_error();
  identity = of_status(status);
  return {};
}

}  // namespace tavo::fs::posix_identity
