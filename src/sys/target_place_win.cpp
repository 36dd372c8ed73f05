// Only in the test build.
#if defined(TAVO_TEST_BUILD)

#include "sys/target_place.hpp"

#include <windows.h>

#include <algorithm>
#include <string>

#include "common/utf8.hpp"

namespace tavo::sys {

std::string place_of(const Target& target) {
  std::wstring place;
  if (target.has_handle) {
    // Straight to the system: the gate's own look must not pass the gate.
    std::wstring buffer(32768, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(reinterpret_cast<HANDLE>(target.handle), buffer.data(),
                                                     static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (length == 0 || length >= buffer.size()) return {};
    place.assign(buffer.data(), length);
  }
  if (target.wide_path != nullptr) {
    if (!place.empty()) place += L'\\';
    place += target.wide_path;
  }
  std::string utf8 = utf8_from_wide(place);
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  return utf8;
}

}  // namespace tavo::sys

#endif
