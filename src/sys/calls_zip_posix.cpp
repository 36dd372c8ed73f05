// The door's calls, out of line: the system's functions are referenced from the door's own objects only,
// so that an object of a layer above that references one made the call itself (scripts/check-door-objects).

#include "sys/calls_zip_posix.hpp"

namespace tavo::sys {

zip_t* zip_open(const char* path, int flags, int* error, Site site) noexcept {
  if (refused("zip_open", site)) {
    if (error != nullptr) *error = ZIP_ER_OPEN;
    return nullptr;
  }
  return ::zip_open(path, flags, error);
}
int zip_close(zip_t* archive, Site site) noexcept {
  return refused("zip_close", site) ? -1 : ::zip_close(archive);
}

}  // namespace tavo::sys
