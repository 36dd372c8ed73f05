#pragma once
// RAII owners of Win32 handles. Windows build only.

#include "common/unique_resource.hpp"
#include "sys/calls_win.hpp"

namespace tavo::win {

// Named by their empty value, as the Windows Implementation Library names them: a file handle (unique_hfile)
// is empty when INVALID_HANDLE_VALUE, every other kernel handle (unique_handle) when null. They close through
// the door, as every other call does: counted, and failed where a test says so.
using UniqueFileHandle = UniqueAny<HANDLE, &sys::CloseHandle, -1>;  // CreateFileW and friends
using UniqueHandle = UniqueAny<HANDLE, &sys::CloseHandle>;          // processes, threads, events
using UniqueFindHandle = UniqueAny<HANDLE, &sys::FindClose, -1>;

}  // namespace tavo::win
