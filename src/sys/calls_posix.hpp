#pragma once
// The door: every POSIX call of the program, one inline function each with the call's own name and
// parameters. In the shipped program each is the call itself; in the test build each passes the gate first,
// which may fail it (errno then holds the planned code) or run a test's hook just before it. Each takes, last,
// where it was called from (Site, filled in at the caller; nothing in the shipped program), for the gate to keep.
// Nothing outside src/sys includes the system's headers or makes these calls directly.

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "sys/gate.hpp"

extern "C" char** environ;

namespace tavo::sys {

// Reads of the clock: nothing to fail, so they pass no gate and are not counted.
inline int clock_gettime(clockid_t clock, timespec* now) noexcept { return ::clock_gettime(clock, now); }
inline std::tm* localtime_r(const std::time_t* time, std::tm* parts) noexcept { return ::localtime_r(time, parts); }

// Files and folders.
inline int open(const char* path, int flags, mode_t mode = 0, Site site = Site::here()) noexcept {
  if (refused("open", site, Target::named(path))) return -1;
  const int fd = ::open(path, flags, mode);
  if (fd >= 0) note_open(fd, site);
  return fd;
}
inline int openat(int dir, const char* path, int flags, mode_t mode = 0, Site site = Site::here()) noexcept {
  if (refused("openat", site, Target::at(dir, path))) return -1;
  const int fd = ::openat(dir, path, flags, mode);
  if (fd >= 0) note_open(fd, site);
  return fd;
}
// A refused close still closes, as Linux does when close reports an error.
inline int close(int fd, Site site = Site::here()) noexcept {
  if (!refused_close("close", site, fd)) return ::close(fd);
  const int planned = errno;
  ::close(fd);
  errno = planned;
  return -1;
}
inline ssize_t read(int fd, void* buffer, size_t size, Site site = Site::here()) noexcept {
  return refused("read", site, Target::open(fd)) ? -1 : ::read(fd, buffer, size);
}
inline ssize_t write(int fd, const void* buffer, size_t size, Site site = Site::here()) noexcept {
  return refused("write", site, Target::open(fd)) ? -1 : ::write(fd, buffer, size);
}
inline ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset, Site site = Site::here()) noexcept {
  return refused("pwrite", site, Target::open(fd)) ? -1 : ::pwrite(fd, buffer, size, offset);
}
inline off_t lseek(int fd, off_t offset, int whence, Site site = Site::here()) noexcept {
  return refused("lseek", site, Target::open(fd)) ? -1 : ::lseek(fd, offset, whence);
}
inline int ftruncate(int fd, off_t length, Site site = Site::here()) noexcept {
  return refused("ftruncate", site, Target::open(fd)) ? -1 : ::ftruncate(fd, length);
}
inline int fsync(int fd, Site site = Site::here()) noexcept {
  return refused("fsync", site, Target::open(fd)) ? -1 : ::fsync(fd);
}
inline int syncfs(int fd, Site site = Site::here()) noexcept {
  return refused("syncfs", site, Target::open(fd)) ? -1 : ::syncfs(fd);
}
inline int fchmod(int fd, mode_t mode, Site site = Site::here()) noexcept {
  return refused("fchmod", site, Target::open(fd)) ? -1 : ::fchmod(fd, mode);
}
inline int posix_fadvise(int fd, off_t offset, off_t length, int advice, Site site = Site::here()) noexcept {
  return refused("posix_fadvise", site, Target::open(fd)) ? errno : ::posix_fadvise(fd, offset, length, advice);
}
inline int sync_file_range(int fd, off64_t offset, off64_t count, unsigned flags, Site site = Site::here()) noexcept {
  return refused("sync_file_range", site, Target::open(fd)) ? -1 : ::sync_file_range(fd, offset, count, flags);
}
inline ssize_t sendfile(int out, int in, off_t* offset, size_t count, Site site = Site::here()) noexcept {
  return refused("sendfile", site, Target::open(in), Target::open(out)) ? -1 : ::sendfile(out, in, offset, count);
}
inline ssize_t copy_file_range(int in, off64_t* in_offset, int out, off64_t* out_offset, size_t length,
                               unsigned flags, Site site = Site::here()) noexcept {
  return refused("copy_file_range", site, Target::open(in), Target::open(out))
             ? -1
             : ::copy_file_range(in, in_offset, out, out_offset, length, flags);
}
inline int fstat(int fd, struct stat* status, Site site = Site::here()) noexcept {
  return refused("fstat", site, Target::open(fd)) ? -1 : ::fstat(fd, status);
}
inline int fstatvfs(int fd, struct statvfs* status, Site site = Site::here()) noexcept {
  return refused("fstatvfs", site, Target::open(fd)) ? -1 : ::fstatvfs(fd, status);
}
inline int fstatat(int dir, const char* path, struct stat* status, int flags, Site site = Site::here()) noexcept {
  return refused("fstatat", site, Target::at(dir, path)) ? -1 : ::fstatat(dir, path, status, flags);
}
inline int stat(const char* path, struct stat* status, Site site = Site::here()) noexcept {
  return refused("stat", site, Target::named(path)) ? -1 : ::stat(path, status);
}
inline int lstat(const char* path, struct stat* status, Site site = Site::here()) noexcept {
  return refused("lstat", site, Target::named(path)) ? -1 : ::lstat(path, status);
}
inline int access(const char* path, int mode, Site site = Site::here()) noexcept {
  return refused("access", site, Target::named(path)) ? -1 : ::access(path, mode);
}
inline int mkdir(const char* path, mode_t mode, Site site = Site::here()) noexcept {
  return refused("mkdir", site, Target::named(path)) ? -1 : ::mkdir(path, mode);
}
inline int mkdirat(int dir, const char* path, mode_t mode, Site site = Site::here()) noexcept {
  return refused("mkdirat", site, Target::at(dir, path)) ? -1 : ::mkdirat(dir, path, mode);
}
inline int rename(const char* from, const char* to, Site site = Site::here()) noexcept {
  return refused("rename", site, Target::named(from), Target::named(to)) ? -1 : ::rename(from, to);
}
inline int renameat(int from_dir, const char* from, int to_dir, const char* to, Site site = Site::here()) noexcept {
  return refused("renameat", site, Target::at(from_dir, from), Target::at(to_dir, to))
             ? -1
             : ::renameat(from_dir, from, to_dir, to);
}
inline int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags,
                     Site site = Site::here()) noexcept {
  note_flags("renameat2", flags);
  return refused("renameat2", site, Target::at(from_dir, from), Target::at(to_dir, to))
             ? -1
             : ::renameat2(from_dir, from, to_dir, to, flags);
}
inline int unlink(const char* path, Site site = Site::here()) noexcept {
  return refused("unlink", site, Target::named(path)) ? -1 : ::unlink(path);
}
inline int unlinkat(int dir, const char* path, int flags, Site site = Site::here()) noexcept {
  return refused("unlinkat", site, Target::at(dir, path)) ? -1 : ::unlinkat(dir, path, flags);
}
inline ssize_t readlink(const char* path, char* buffer, size_t size, Site site = Site::here()) noexcept {
  return refused("readlink", site, Target::named(path)) ? -1 : ::readlink(path, buffer, size);
}
inline char* getcwd(char* buffer, size_t size, Site site = Site::here()) noexcept {
  return refused("getcwd", site) ? nullptr : ::getcwd(buffer, size);
}

// Folder listings.
inline DIR* fdopendir(int fd, Site site = Site::here()) noexcept {
  if (refused("fdopendir", site, Target::open(fd))) return nullptr;
  DIR* const listing = ::fdopendir(fd);
  if (listing != nullptr) note_open_as(reinterpret_cast<std::intptr_t>(listing), fd);
  return listing;
}
// A refused closedir still closes the listing and its descriptor.
inline int closedir(DIR* listing, Site site = Site::here()) noexcept {
  if (!refused_close("closedir", site, reinterpret_cast<std::intptr_t>(listing))) return ::closedir(listing);
  const int planned = errno;
  ::closedir(listing);
  errno = planned;
  return -1;
}
inline dirent* readdir(DIR* listing, Site site = Site::here()) noexcept {
  return refused("readdir", site) ? nullptr : ::readdir(listing);
}
inline int dirfd(DIR* listing) noexcept { return ::dirfd(listing); }  // the listing's own descriptor: no call

// Processes.
inline int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                       const posix_spawnattr_t* attributes, char* const argv[], char* const envp[],
                       Site site = Site::here()) noexcept {
  return refused("posix_spawn", site, Target::named(path)) ? errno
                                                          : ::posix_spawn(pid, path, actions, attributes, argv, envp);
}
inline pid_t waitpid(pid_t pid, int* status, int options, Site site = Site::here()) noexcept {
  return refused("waitpid", site) ? -1 : ::waitpid(pid, status, options);
}

// The process itself and its terminal: not failed by the switch, they touch neither files nor other processes.
inline pid_t getpid() noexcept { return ::getpid(); }
inline uid_t geteuid() noexcept { return ::geteuid(); }
inline mode_t umask(mode_t mask) noexcept { return ::umask(mask); }
inline int isatty(int fd) noexcept { return ::isatty(fd); }
inline int nanosleep(const timespec* duration, timespec* remaining) noexcept {
  return ::nanosleep(duration, remaining);
}

}  // namespace tavo::sys
