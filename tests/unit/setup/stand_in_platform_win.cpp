#include <windows.h>

#include "sys/handles_win.hpp"
#include "stand_in_tools.hpp"
#include "support/wine_detection.hpp"

namespace tavo::test {

// Wine starts "runas" programs without a prompt; on Windows the consent prompt would wait for somebody.
bool elevation_without_prompt() { return running_under_wine(); }

// The launch is made with SEE_MASK_FLAG_NO_UI: the shell reports a missing installer in no box of its own. Only
// the consent prompt of a Windows would wait for somebody.
bool shell_shows_launch_errors() { return !elevation_without_prompt(); }

// Wine gives every windowless console child a console host that inherits the child's handles and ends a moment
// after the child; until then the log cannot be created anew. Windows' console host holds no such handle. Wine
// gives the test no handle of that host to wait for: the log is tried until the host has let it go, however
// long a loaded machine takes (a host that never ends is a failure that the test's time limit reports).
void wait_until_log_released(const fs::Path& log) {
  for (;;) {
    const win::UniqueFileHandle handle(::CreateFileW(log.text().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle || ::GetLastError() != ERROR_SHARING_VIOLATION) return;
    ::Sleep(10);
  }
}

}  // namespace tavo::test
