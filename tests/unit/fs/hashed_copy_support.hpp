#pragma once
// What the hashed copy's tests do differently on each platform.

#include <string>

#include "fs/path.hpp"

namespace tavo::test {

// The call that moves a copy's bytes, and the call that closes the written copy.
extern const char* const kCopyingCall;
extern const char* const kCloseCall;
// A failure of that close (EIO; on Windows ERROR_ACCESS_DENIED).
extern const int kCloseFailure;

// Another program changes the file `file` while the setup copies it: natively it writes `bytes` into it; on
// Windows, where the copy's handle denies writers (which this checks), it sets the file's modification time.
void change_while_copied(const fs::Path& file, const std::string& bytes);

}  // namespace tavo::test
