// Asks the setup's progress window, every 100 ms from when it appears until it is gone, whether it answers
// (WM_NULL with SendMessageTimeoutW, SMTO_ABORTIFHUNG, 1 s), for end-to-end tests of the Windows build under
// Wine. Waits at most the seconds of its argument (default 300) for the window to appear. Prints, in UTF-8:
//   answered=<messages answered>
//   unanswered=<messages not answered within the second>
//   phase=<phase text>   one line for each phase shown, in the order seen
//   unanswered_in=<phase text>  one line for each message not answered: the phase shown when it was asked
// A question not answered because the window went meanwhile is not counted.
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
  const ULONGLONG wait_for = (argc > 1 ? std::wcstoul(argv[1], nullptr, 10) : 300) * 1000ULL;
  const ULONGLONG start = GetTickCount64();
  HWND window = nullptr;
  while ((window = FindWindowW(kClassName, nullptr)) == nullptr) {
    if (GetTickCount64() - start > wait_for) return 1;
    Sleep(20);
  }
  long answered = 0;
  long unanswered = 0;
  std::vector<std::wstring> phases;
  std::vector<std::wstring> unanswered_in;
  while (IsWindow(window)) {
    const std::wstring phase = phase_of(window);
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0) {
      ++answered;
    } else {
      // A window on its way out does not answer either (Wine waits up to a second for the display to take
      // it down): a question that the window's end overtook is no hang.
      Sleep(1500);
      if (!IsWindow(window)) break;
      ++unanswered;
      unanswered_in.push_back(phase);
    }
    if (!phase.empty() && (phases.empty() || phases.back() != phase)) phases.push_back(phase);
    Sleep(100);
  }
  std::string block = "answered=" + std::to_string(answered) + "\nunanswered=" + std::to_string(unanswered) + "\n";
  for (const std::wstring& phase : phases) block += "phase=" + tool_text::utf8(phase) + "\n";
  for (const std::wstring& phase : unanswered_in) block += "unanswered_in=" + tool_text::utf8(phase) + "\n";
  write_block(block);
  return 0;
}

#else

int main() { return 2; }

#endif
