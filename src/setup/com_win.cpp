#include <windows.h>
#include <objbase.h>

#include "setup/com.hpp"

namespace tavo::setup {

// learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-shellexecuteexw: the shell may hand the elevated
// launch to extensions activated through COM, and asks for this apartment without OLE1 DDE.
long initialize_com() { return ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE); }

void uninitialize_com() { ::CoUninitialize(); }

}  // namespace tavo::setup
