#include <windows.h>

#include <algorithm>

#include "sys/calls_win.hpp"
#include "sys/gate.hpp"
#include "sys/this_process.hpp"

namespace tavo {
namespace {
constexpr ULONGLONG kNoEnd = ~ULONGLONG{0};
}  // namespace

std::uint32_t current_process_id() noexcept { return ::GetCurrentProcessId(); }

std::uint64_t monotonic_milliseconds() noexcept {
  std::uint64_t skipped = 0;
  return sys::clock_skipped(skipped) ? skipped : ::GetTickCount64();
}

namespace {

// Serves the thread's messages (sent ones are answered inside PeekMessageW) until `object` is signalled or
// `end` has come: learn.microsoft.com/windows/win32/api/winuser/nf-winuser-msgwaitformultipleobjectsex, with
// MWMO_INPUTAVAILABLE so that a message already in the queue is not slept over. No object: the time alone.
// A WM_QUIT taken from the queue meanwhile is posted again afterwards, for whoever runs the thread's loop.
DWORD serve_messages_until(HANDLE object, ULONGLONG end) noexcept {
  bool quit = false;
  int quit_code = 0;
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        quit_code = static_cast<int>(message.wParam);
        continue;
      }
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    DWORD milliseconds = INFINITE;
    if (end != kNoEnd) {
      const ULONGLONG now = ::GetTickCount64();
      if (now >= end) break;
      milliseconds = static_cast<DWORD>(std::min<ULONGLONG>(end - now, INFINITE - 1));
    }
    const DWORD count = object == nullptr ? 0 : 1;
    const DWORD woken =
        ::MsgWaitForMultipleObjectsEx(count, object == nullptr ? nullptr : &object, milliseconds, QS_ALLINPUT,
                                      MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0 + count) continue;  // messages: served at the top
    if (woken == WAIT_OBJECT_0 && count == 1) {
      result = WAIT_OBJECT_0;
      break;
    }
    if (woken == WAIT_TIMEOUT) continue;  // the end is checked at the top
    result = WAIT_FAILED;
    break;
  }
  if (quit) {
    const DWORD error = ::GetLastError();
    ::PostQuitMessage(quit_code);
    ::SetLastError(error);
  }
  return result;
}

}  // namespace

void wait_with_messages(unsigned milliseconds) noexcept {
  serve_messages_until(nullptr, ::GetTickCount64() + milliseconds);
}

namespace sys {

DWORD wait_serving_messages(HANDLE object) noexcept {
  if (refused("MsgWaitForMultipleObjectsEx")) return WAIT_FAILED;
  return serve_messages_until(object, kNoEnd);
}

}  // namespace sys

void block_thread(unsigned milliseconds) noexcept { ::Sleep(milliseconds); }

// Windows takes a window whose thread has not asked for messages for 5 seconds for hung, and lets the user end
// the program: the thread's windows are served while it waits.
void sleep_milliseconds(unsigned milliseconds) noexcept {
  if (!sys::pause_skipped(milliseconds)) wait_with_messages(milliseconds);
}

}  // namespace tavo
