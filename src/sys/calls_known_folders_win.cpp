// The door's calls, out of line: the system's functions are referenced from the door's own objects only,
// so that an object of a layer above that references one made the call itself (scripts/check-door-objects).

#include "sys/calls_known_folders_win.hpp"

namespace tavo::sys {

HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR* path) noexcept {
  return ::SHGetKnownFolderPath(id, flags, token, path);
}

}  // namespace tavo::sys
