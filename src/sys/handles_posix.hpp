#pragma once
// RAII owners of POSIX descriptors. POSIX build only.

#include "common/unique_resource.hpp"
#include "sys/calls_posix.hpp"

namespace tavo::posix {

// They close through the door, as every other call does: counted, and failed where a test says so. An owner
// closes what was only read or what failed on the way; a written file is closed explicitly, and checked.
inline void close_owned(int fd) noexcept { (void)sys::close(fd); }
inline void close_owned_listing(DIR* listing) noexcept { (void)sys::closedir(listing); }

using UniqueFd = UniqueAny<int, &close_owned, -1>;
using UniqueDir = UniqueAny<DIR*, &close_owned_listing>;

}  // namespace tavo::posix
