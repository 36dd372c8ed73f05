// Asks the setup's progress window once whether it answers (WM_NULL with SendMessageTimeoutW), for end-to-end
// tests of the Windows build under Wine that hold the run in a call that serves no messages (TAVO_DOOR hold):
// a window served by the held thread cannot answer until the test lets the run go, so the limit of the seconds
// of its argument (default 60) only bounds a failure. Prints, in UTF-8:
//   answered|unanswered
//   phase=<phase text>
// and exits with 1 when the progress window is not there.
//
// With "--main-thread" it asks, once each, every window of the setup's other threads than the progress window's:
// the top-level and the message-only ones (COM's own window of the main thread's apartment among them), each with
// WM_NULL by SendMessageTimeoutW within 5 s (Windows' own time for a hung window). For a test that holds the run
// while the main thread waits, for the device check or the driver installer. Prints, in UTF-8:
//   window=<class> answered|unanswered   one line for each window asked
// and exits with 1 when the progress window is not there.
// Off Windows there is none: it prints nothing and exits with 2.
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>

#include "tool_text.hpp"

namespace {

// The window class of src/setup/progress_view_win.cpp.
constexpr wchar_t kClassName[] = L"TavoSetupProgress";

// The first text control is the phase. Read without a message: another process's control gives its text
// from what the system keeps, so a hung window cannot hold the probe.
std::wstring phase_of(HWND window) {
  const HWND phase = FindWindowExW(window, nullptr, L"Static", nullptr);
  if (phase == nullptr) return L"";
  wchar_t text[256] = {};
  GetWindowTextW(phase, text, 256);
  return text;
}

std::wstring class_of(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

struct Asked {
  DWORD process = 0;
  DWORD skipped_thread = 0;
  std::vector<HWND> windows;
};

void consider(HWND window, Asked& asked) {
  DWORD process = 0;
  const DWORD thread = GetWindowThreadProcessId(window, &process);
  if (process == asked.process && thread != asked.skipped_thread) asked.windows.push_back(window);
}

BOOL CALLBACK consider_top_level(HWND window, LPARAM asked) {
  consider(window, *reinterpret_cast<Asked*>(asked));
  return TRUE;
}

void write_block(const std::string& block) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), block.data(), static_cast<DWORD>(block.size()), &written, nullptr);
}

int ask_main_thread() {
  const HWND progress = FindWindowW(kClassName, nullptr);
  if (progress == nullptr) return 1;
  Asked asked;
  asked.skipped_thread = GetWindowThreadProcessId(progress, &asked.process);
  EnumWindows(consider_top_level, reinterpret_cast<LPARAM>(&asked));
  for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) != nullptr;) {
    consider(window, asked);
  }
  std::string block;
  for (const HWND window : asked.windows) {
    DWORD_PTR result = 0;
    const bool answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
    if (!answered && !IsWindow(window)) continue;  // gone meanwhile: no question
    block += "window=" + tool_text::utf8(class_of(window)) + (answered ? " answered\n" : " unanswered\n");
  }
  write_block(block);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wstring(argv[1]) == L"--main-thread") return ask_main_thread();
  const UINT limit = (argc > 1 ? std::wcstoul(argv[1], nullptr, 10) : 60) * 1000U;
  const HWND window = FindWindowW(kClassName, nullptr);
  if (window == nullptr) return 1;
  DWORD_PTR result = 0;
  const bool answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, limit, &result) != 0;
  write_block(std::string(answered ? "answered\n" : "unanswered\n") + "phase=" + tool_text::utf8(phase_of(window)) +
              "\n");
  return 0;
}

#else

int main() { return 2; }

#endif
