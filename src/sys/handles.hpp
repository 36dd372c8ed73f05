#pragma once
// The owner of an open file or folder as code shared by both builds holds it: a HANDLE or a POSIX descriptor in
// an integer, -1 when none. It closes as the door's own owners do (handles_win.hpp, handles_posix.hpp).

#include <cstdint>

#include "common/unique_resource.hpp"

namespace tavo::sys {

struct PlatformHandleTraits {
  using type = std::intptr_t;
  static type invalid() noexcept { return -1; }
  static void close(type handle) noexcept;
};

using UniquePlatformHandle = UniqueResource<PlatformHandleTraits>;

}  // namespace tavo::sys
