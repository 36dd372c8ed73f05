// Ends a console program by Ctrl+C or Ctrl+Break while it is held, and tells what became of the console's output
// code page, for end-to-end tests of the Windows build under Wine:
//   console_break ctrl-c|ctrl-break <hold folder> <result file> <program> [arguments...]
// Run it on a console (under Wine: with a terminal as its standard handles). It sets the console's output code
// page to 437, starts the program on it, waits until "paused" appears in the hold folder (the program held by its
// door), sends the event to the console's processes, waits for the program's end and
// writes into the result file (the console is the program's):
//   exit=<the program's exit code, hexadecimal>
//   code_page_before=<the console's output code page before the start>
//   code_page_after=<the same after the program's end>
// Exits with 1 when there is no console, or the program cannot be started or ends before it is held. Off Windows: prints nothing, exits 2.
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

// The event reaches this program too (Ctrl+C reaches everyone on the console): it is only the sender.
BOOL WINAPI ignore_event(DWORD) noexcept { return TRUE; }

std::wstring quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5 || GetConsoleOutputCP() == 0) return 1;
  const bool break_event = std::wstring(argv[1]) == L"ctrl-break";
  const std::wstring paused = std::wstring(argv[2]) + L"\\paused";
  SetConsoleCtrlHandler(ignore_event, TRUE);
  SetConsoleOutputCP(437);
  const UINT before = GetConsoleOutputCP();

  std::wstring line = quoted(argv[4]);
  for (int i = 5; i < argc; ++i) line += L" " + quoted(argv[i]);
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[4], buffer.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process)) {
    return 1;
  }
  while (GetFileAttributesW(paused.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) return 1;
  }
  // To every process of the console, as a key press would: a process group of its own would not get Ctrl+C.
  GenerateConsoleCtrlEvent(break_event ? CTRL_BREAK_EVENT : CTRL_C_EVENT, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  char text[160];
  const int length = std::snprintf(text, sizeof text, "exit=%lx\ncode_page_before=%u\ncode_page_after=%u\n",
                                   static_cast<unsigned long>(exit_code), before, GetConsoleOutputCP());
  FILE* result = _wfopen(argv[3], L"wb");
  if (result == nullptr) return 1;
  std::fwrite(text, 1, static_cast<std::size_t>(length), result);
  std::fclose(result);
  return 0;
}

#else

int main() { return 2; }

#endif
