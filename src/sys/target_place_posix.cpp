// Only in the test build.
#if defined(TAVO_TEST_BUILD)

#include "sys/target_place.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace tavo::sys {
namespace {

std::string current_folder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// An open descriptor's path as the kernel shows it.
std::string path_of_descriptor(std::intptr_t fd) {
  if (fd == AT_FDCWD) return current_folder();
  char buffer[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

std::string place_of(const Target& target) {
  if (target.path != nullptr && target.path[0] == '/') return target.path;
  std::string place = target.has_handle ? path_of_descriptor(target.handle)
                      : target.path != nullptr ? current_folder()
                                               : std::string();
  if (target.path != nullptr && !place.empty()) place.append("/").append(target.path);
  return place;
}

}  // namespace tavo::sys

#endif
