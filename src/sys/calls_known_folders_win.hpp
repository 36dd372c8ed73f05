#pragma once
// The door's call for the user's known folders (Documents). Apart from calls_win.hpp because the shell's header
// that declares it is the heaviest of all: only the one file that asks for a known folder reads it.

#include <windows.h>
#include <shlobj.h>

namespace tavo::sys {

// Names a folder: not failed by the switch, it changes nothing.
HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR* path) noexcept;

}  // namespace tavo::sys
