#pragma once
// RAII owners of Win32 handles. Windows build only.

#include "common/unique_resource.hpp"
#include "sys/calls_win.hpp"

namespace tavo::win {

// Named by their empty value, as the Windows Implementation Library names them: a file handle (unique_hfile)
// is empty when INVALID_HANDLE_VALUE, every other kernel handle (unique_handle) when null. They close through
// the door, as every other call does: counted, and failed where a test says so. An owner closes what was only
// read or what failed on the way; a written file is closed explicitly, and checked.
inline void close_owned(HANDLE handle) noexcept { (void)sys::CloseHandle(handle); }
inline void close_owned_listing(HANDLE listing) noexcept { (void)sys::FindClose(listing); }

using UniqueFileHandle = UniqueAny<HANDLE, &close_owned, -1>;  // CreateFileW and friends
using UniqueHandle = UniqueAny<HANDLE, &close_owned>;          // processes, threads, events
using UniqueFindHandle = UniqueAny<HANDLE, &close_owned_listing, -1>;

}  // namespace tavo::win
