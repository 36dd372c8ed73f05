// The door's calls, out of line: the system's functions are referenced from the door's own objects only,
// so that an object of a layer above that references one made the call itself (scripts/check-door-objects).

#include "sys/calls_posix.hpp"

namespace tavo::sys {

int clock_gettime(clockid_t clock, timespec* now) noexcept { return ::clock_gettime(clock, now); }
std::tm* localtime_r(const std::time_t* time, std::tm* parts) noexcept { return ::localtime_r(time, parts); }
int open(const char* path, int flags, mode_t mode, Site site) noexcept {
  if (refused("open", site, Target::named(path))) return -1;
  const int fd = ::open(path, flags, mode);
  if (fd >= 0) note_open(fd, site);
  return fd;
}
int openat(int dir, const char* path, int flags, mode_t mode, Site site) noexcept {
  if (refused("openat", site, Target::at(dir, path))) return -1;
  const int fd = ::openat(dir, path, flags, mode);
  if (fd >= 0) note_open(fd, site);
  return fd;
}
int close(int fd, Site site) noexcept {
  if (!refused_close("close", site, fd)) return ::close(fd);
  const int planned = errno;
  ::close(fd);
  errno = planned;
  return -1;
}
ssize_t read(int fd, void* buffer, size_t size, Site site) noexcept {
  return refused("read", site, Target::open(fd)) ? -1 : ::read(fd, buffer, size);
}
ssize_t write(int fd, const void* buffer, size_t size, Site site) noexcept {
  return refused("write", site, Target::open(fd)) ? -1 : ::write(fd, buffer, size);
}
ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset, Site site) noexcept {
  return refused("pwrite", site, Target::open(fd)) ? -1 : ::pwrite(fd, buffer, size, offset);
}
off_t lseek(int fd, off_t offset, int whence, Site site) noexcept {
  return refused("lseek", site, Target::open(fd)) ? -1 : ::lseek(fd, offset, whence);
}
int ftruncate(int fd, off_t length, Site site) noexcept {
  return refused("ftruncate", site, Target::open(fd)) ? -1 : ::ftruncate(fd, length);
}
int fsync(int fd, Site site) noexcept {
  return refused("fsync", site, Target::open(fd)) ? -1 : ::fsync(fd);
}
int syncfs(int fd, Site site) noexcept {
  return refused("syncfs", site, Target::open(fd)) ? -1 : ::syncfs(fd);
}
int fchmod(int fd, mode_t mode, Site site) noexcept {
  return refused("fchmod", site, Target::open(fd)) ? -1 : ::fchmod(fd, mode);
}
int posix_fadvise(int fd, off_t offset, off_t length, int advice, Site site) noexcept {
  return refused("posix_fadvise", site, Target::open(fd)) ? errno : ::posix_fadvise(fd, offset, length, advice);
}
int sync_file_range(int fd, off64_t offset, off64_t count, unsigned flags, Site site) noexcept {
  return refused("sync_file_range", site, Target::open(fd)) ? -1 : ::sync_file_range(fd, offset, count, flags);
}
ssize_t sendfile(int out, int in, off_t* offset, size_t count, Site site) noexcept {
  return refused("sendfile", site, Target::open(in), Target::open(out)) ? -1 : ::sendfile(out, in, offset, count);
}
ssize_t copy_file_range(int in, off64_t* in_offset, int out, off64_t* out_offset, size_t length,
                        unsigned flags, Site site) noexcept {
  return refused("copy_file_range", site, Target::open(in), Target::open(out))
             ? -1
             : ::copy_file_range(in, in_offset, out, out_offset, length, flags);
}
int fstat(int fd, struct stat* status, Site site) noexcept {
  return refused("fstat", site, Target::open(fd)) ? -1 : ::fstat(fd, status);
}
int fstatvfs(int fd, struct statvfs* status, Site site) noexcept {
  return refused("fstatvfs", site, Target::open(fd)) ? -1 : ::fstatvfs(fd, status);
}
int fstatat(int dir, const char* path, struct stat* status, int flags, Site site) noexcept {
  return refused("fstatat", site, Target::at(dir, path)) ? -1 : ::fstatat(dir, path, status, flags);
}
int stat(const char* path, struct stat* status, Site site) noexcept {
  return refused("stat", site, Target::named(path)) ? -1 : ::stat(path, status);
}
int lstat(const char* path, struct stat* status, Site site) noexcept {
  return refused("lstat", site, Target::named(path)) ? -1 : ::lstat(path, status);
}
int access(const char* path, int mode, Site site) noexcept {
  return refused("access", site, Target::named(path)) ? -1 : ::access(path, mode);
}
int mkdir(const char* path, mode_t mode, Site site) noexcept {
  return refused("mkdir", site, Target::named(path)) ? -1 : ::mkdir(path, mode);
}
int mkdirat(int dir, const char* path, mode_t mode, Site site) noexcept {
  return refused("mkdirat", site, Target::at(dir, path)) ? -1 : ::mkdirat(dir, path, mode);
}
int rename(const char* from, const char* to, Site site) noexcept {
  return refused("rename", site, Target::named(from), Target::named(to)) ? -1 : ::rename(from, to);
}
int renameat(int from_dir, const char* from, int to_dir, const char* to, Site site) noexcept {
  return refused("renameat", site, Target::at(from_dir, from), Target::at(to_dir, to))
             ? -1
             : ::renameat(from_dir, from, to_dir, to);
}
int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags,
              Site site) noexcept {
  note_flags("renameat2", flags);
  return refused("renameat2", site, Target::at(from_dir, from), Target::at(to_dir, to))
             ? -1
             : ::renameat2(from_dir, from, to_dir, to, flags);
}
int unlink(const char* path, Site site) noexcept {
  return refused("unlink", site, Target::named(path)) ? -1 : ::unlink(path);
}
int unlinkat(int dir, const char* path, int flags, Site site) noexcept {
  return refused("unlinkat", site, Target::at(dir, path)) ? -1 : ::unlinkat(dir, path, flags);
}
ssize_t readlink(const char* path, char* buffer, size_t size, Site site) noexcept {
  return refused("readlink", site, Target::named(path)) ? -1 : ::readlink(path, buffer, size);
}
char* getcwd(char* buffer, size_t size, Site site) noexcept {
  return refused("getcwd", site) ? nullptr : ::getcwd(buffer, size);
}
DIR* fdopendir(int fd, Site site) noexcept {
  if (refused("fdopendir", site, Target::open(fd))) return nullptr;
  DIR* const listing = ::fdopendir(fd);
  if (listing != nullptr) note_open_as(reinterpret_cast<std::intptr_t>(listing), fd);
  return listing;
}
int closedir(DIR* listing, Site site) noexcept {
  if (!refused_close("closedir", site, reinterpret_cast<std::intptr_t>(listing), true)) return ::closedir(listing);
  const int planned = errno;
  ::closedir(listing);
  errno = planned;
  return -1;
}
dirent* readdir(DIR* listing, Site site) noexcept {
  return refused("readdir", site) ? nullptr : ::readdir(listing);
}
int dirfd(DIR* listing) noexcept { return ::dirfd(listing); }
int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[],
                Site site) noexcept {
  return refused("posix_spawn", site, Target::named(path)) ? errno
                                                          : ::posix_spawn(pid, path, actions, attributes, argv, envp);
}
pid_t waitpid(pid_t pid, int* status, int options, Site site) noexcept {
  return refused("waitpid", site) ? -1 : ::waitpid(pid, status, options);
}
pid_t getpid() noexcept { return ::getpid(); }
uid_t geteuid() noexcept { return ::geteuid(); }
mode_t umask(mode_t mask) noexcept { return ::umask(mask); }
int isatty(int fd) noexcept { return ::isatty(fd); }
int nanosleep(const timespec* duration, timespec* remaining) noexcept {
  return ::nanosleep(duration, remaining);
}

}  // namespace tavo::sys
