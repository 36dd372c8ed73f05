#include <cerrno>

#include "hashed_copy_support.hpp"
#include "support/test_support.hpp"

namespace tavo::test {

const char* const kCopyingCall = "copy_file_range";
const char* const kCloseCall = "close";
const int kCloseFailure = EIO;

void change_while_copied(const fs::Path& file, const std::string& bytes) { write_file(file, bytes); }

}  // namespace tavo::test
