#include <windows.h>

#include <atomic>
#include <iostream>
#include <string>
#include <vector>

#include "package/package_tool.hpp"
#include "package/terminal.hpp"

namespace {

std::atomic<UINT> code_page_to_restore{0};

// learn.microsoft.com/windows/console/handlerroutine, -/setconsolectrlhandler: for Ctrl+C and Ctrl+Break the
// default handler calls ExitProcess, and no destructor runs. This one comes first, on a thread of the system's,
// puts the code page back and leaves the end to the default handler.
BOOL WINAPI restore_code_page_on_break(DWORD event) noexcept {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    const UINT code_page = code_page_to_restore.load();
    if (code_page != 0) ::SetConsoleOutputCP(code_page);
  }
  return FALSE;
}

// The console's output code page for the length of the run, however it ends but by a kill: the console belongs to
// the shell that started the tool, and its later programs expect the code page they had.
class ConsoleOutputCodePage {
 public:
  explicit ConsoleOutputCodePage(UINT code_page) : previous_(::GetConsoleOutputCP()) {
    if (previous_ == 0) return;
    code_page_to_restore.store(previous_);
    ::SetConsoleCtrlHandler(restore_code_page_on_break, TRUE);
    ::SetConsoleOutputCP(code_page);
  }
  ConsoleOutputCodePage(const ConsoleOutputCodePage&) = delete;
  ConsoleOutputCodePage& operator=(const ConsoleOutputCodePage&) = delete;
  ~ConsoleOutputCodePage() {
    std::cout.flush();
    std::cerr.flush();
    if (previous_ == 0) return;
    // Put back before the handler goes: a Ctrl+C in between finds the code page right already.
    ::SetConsoleOutputCP(previous_);
    ::SetConsoleCtrlHandler(restore_code_page_on_break, FALSE);
  }

 private:
  UINT previous_;  // 0: no console
};

}  // namespace

// The console entry; names and messages are written in UTF-8, and the console is told so while the tool runs.
int wmain(int argc, wchar_t** argv) {
  const ConsoleOutputCodePage utf8(CP_UTF8);
  std::vector<std::wstring> arguments(argv + 1, argv + argc);
  return tavo::package::run_package_tool(
      arguments, {std::cout, std::cerr, tavo::package::standard_error_is_terminal()});
}
