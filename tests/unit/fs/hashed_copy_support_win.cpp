#include <windows.h>

#include <gtest/gtest.h>

#include "hashed_copy_support.hpp"
#include "sys/handles_win.hpp"

namespace tavo::test {

const char* const kCopyingCall = "ReadFile";
const char* const kCloseCall = "CloseHandle";
const int kCloseFailure = ERROR_ACCESS_DENIED;

void change_while_copied(const fs::Path& file, const std::string& bytes) {
  (void)bytes;  // nobody can write them: the copy's handle denies writers
  const win::UniqueFileHandle writer(::CreateFileW(file.text().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                   nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer.valid()) << "a writer could open the file during its copy";
  // The file's attributes may still be written (that access takes no part in sharing): a new modification time.
  const win::UniqueFileHandle times(::CreateFileW(file.text().c_str(), FILE_WRITE_ATTRIBUTES,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(times.valid()) << ::GetLastError();
  FILETIME later{};
  later.dwLowDateTime = 0x12345678;
  later.dwHighDateTime = 0x01D00000;
  ASSERT_TRUE(::SetFileTime(times.get(), nullptr, nullptr, &later)) << ::GetLastError();
}

}  // namespace tavo::test
