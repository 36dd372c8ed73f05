#pragma once
// RAII owners of POSIX descriptors. POSIX build only.

#include "common/unique_resource.hpp"
#include "sys/calls_posix.hpp"

namespace tavo::posix {

// They close through the door, as every other call does: counted, and failed where a test says so.
using UniqueFd = UniqueAny<int, &sys::close, -1>;
using UniqueDir = UniqueAny<DIR*, &sys::closedir>;

}  // namespace tavo::posix
