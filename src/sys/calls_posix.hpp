#pragma once
// The door: every POSIX call of the program, one function each with the call's own name and parameters, defined in
// calls_posix.cpp so that only the door's own objects reference the system's functions (scripts/check-door-objects
// reads them). In the shipped program each is the call itself; in the test build each passes the gate first, which
// may fail it (errno then holds the planned code) or run a test's hook just before it. Each takes, last, where it
// was called from (Site, filled in at the caller; nothing in the shipped program), for the gate to keep. Nothing
// outside src/sys includes the system's headers or makes these calls directly.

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
int clock_gettime(clockid_t clock, timespec* now) noexcept;
std::tm* localtime_r(const std::time_t* time, std::tm* parts) noexcept;

// Files and folders.
int open(const char* path, int flags, mode_t mode = 0, Site site = Site::here()) noexcept;
int openat(int dir, const char* path, int flags, mode_t mode = 0, Site site = Site::here()) noexcept;
// A refused close still closes, as Linux does when close reports an error.
int close(int fd, Site site = Site::here()) noexcept;
ssize_t read(int fd, void* buffer, size_t size, Site site = Site::here()) noexcept;
ssize_t write(int fd, const void* buffer, size_t size, Site site = Site::here()) noexcept;
ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset, Site site = Site::here()) noexcept;
off_t lseek(int fd, off_t offset, int whence, Site site = Site::here()) noexcept;
int ftruncate(int fd, off_t length, Site site = Site::here()) noexcept;
int fsync(int fd, Site site = Site::here()) noexcept;
int syncfs(int fd, Site site = Site::here()) noexcept;
int fchmod(int fd, mode_t mode, Site site = Site::here()) noexcept;
int posix_fadvise(int fd, off_t offset, off_t length, int advice, Site site = Site::here()) noexcept;
int sync_file_range(int fd, off64_t offset, off64_t count, unsigned flags, Site site = Site::here()) noexcept;
ssize_t sendfile(int out, int in, off_t* offset, size_t count, Site site = Site::here()) noexcept;
ssize_t copy_file_range(int in, off64_t* in_offset, int out, off64_t* out_offset, size_t length,
                        unsigned flags, Site site = Site::here()) noexcept;
int fstat(int fd, struct stat* status, Site site = Site::here()) noexcept;
int fstatvfs(int fd, struct statvfs* status, Site site = Site::here()) noexcept;
int fstatat(int dir, const char* path, struct stat* status, int flags, Site site = Site::here()) noexcept;
int stat(const char* path, struct stat* status, Site site = Site::here()) noexcept;
int lstat(const char* path, struct stat* status, Site site = Site::here()) noexcept;
int access(const char* path, int mode, Site site = Site::here()) noexcept;
int mkdir(const char* path, mode_t mode, Site site = Site::here()) noexcept;
int mkdirat(int dir, const char* path, mode_t mode, Site site = Site::here()) noexcept;
int rename(const char* from, const char* to, Site site = Site::here()) noexcept;
int renameat(int from_dir, const char* from, int to_dir, const char* to, Site site = Site::here()) noexcept;
int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags,
              Site site = Site::here()) noexcept;
int unlink(const char* path, Site site = Site::here()) noexcept;
int unlinkat(int dir, const char* path, int flags, Site site = Site::here()) noexcept;
ssize_t readlink(const char* path, char* buffer, size_t size, Site site = Site::here()) noexcept;
char* getcwd(char* buffer, size_t size, Site site = Site::here()) noexcept;

// Folder listings.
DIR* fdopendir(int fd, Site site = Site::here()) noexcept;
// A refused closedir still closes the listing and its descriptor.
int closedir(DIR* listing, Site site = Site::here()) noexcept;
dirent* readdir(DIR* listing, Site site = Site::here()) noexcept;
int dirfd(DIR* listing) noexcept;  // the listing's own descriptor: no call

// Processes.
int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[],
                Site site = Site::here()) noexcept;
pid_t waitpid(pid_t pid, int* status, int options, Site site = Site::here()) noexcept;

// The process itself and its terminal: not failed by the switch, they touch neither files nor other processes.
pid_t getpid() noexcept;
uid_t geteuid() noexcept;
mode_t umask(mode_t mask) noexcept;
int isatty(int fd) noexcept;
int nanosleep(const timespec* duration, timespec* remaining) noexcept;

}  // namespace tavo::sys
