// The program's pauses keep its windows answering: Windows takes a window that asks for no messages for 5 s
// for hung, and the final rename may wait many seconds for a scanner.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "sys/calls_win.hpp"
#include "sys/handles_win.hpp"
#include "sys/this_process.hpp"

namespace tavo {
namespace {

TEST(ThisProcess, WindowsOfTheThreadAnswerWhileItPauses) {
  const HWND window = ::CreateWindowExW(0, L"STATIC", L"pausing", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  int answered = 0;
  int sent = 0;
  std::thread probe([&] {
    for (; sent < 5; ++sent) {
      DWORD_PTR result = 0;
      if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0) ++answered;
      ::Sleep(100);
    }
  });
  sleep_milliseconds(1500);  // as the rename's retries wait
  probe.join();
  ::DestroyWindow(window);
  EXPECT_EQ(sent, 5);
  EXPECT_EQ(answered, 5);
}

// The waits for the device-check tool and the driver installer: unbounded, and the thread's windows answer
// throughout. The probe asks five times, then ends the wait; a WM_QUIT posted meanwhile is still there after it.
TEST(ThisProcess, WindowsOfTheThreadAnswerWhileItWaitsForAnObject) {
  const HWND window = ::CreateWindowExW(0, L"STATIC", L"waiting", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const win::UniqueHandle ended(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(ended);
  const DWORD waiting_thread = ::GetCurrentThreadId();
  int answered = 0;
  int sent = 0;
  std::thread probe([&] {
    for (; sent < 5; ++sent) {
      DWORD_PTR result = 0;
      if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0) ++answered;
    }
    ::PostThreadMessageW(waiting_thread, WM_QUIT, 7, 0);
    ::SetEvent(ended.get());
  });
  const DWORD waited = sys::wait_serving_messages(ended.get());
  probe.join();
  MSG quit{};
  const bool quit_kept = ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
  ::DestroyWindow(window);
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_EQ(sent, 5);
  EXPECT_EQ(answered, 5);
  EXPECT_TRUE(quit_kept);
  EXPECT_EQ(quit.wParam, 7u);
}

}  // namespace
}  // namespace tavo
