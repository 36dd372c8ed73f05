// After the final rename the target's parent folder is flushed, so that the new entry is durable too; best
// effort: the installation has happened either way.
#include <algorithm>

#include "held_package_fixture.hpp"

namespace tavo::test {
namespace {

const char* const kFinalRename = build_config::windows ? "SetFileInformationByHandle" : "renameat2";
// A folder's entries are flushed natively by fsync; on Windows by NtFlushBuffersFileEx, or FlushFileBuffers
// where that routine is missing (Wine 8).
bool flushes_a_folder(const std::string& call) {
  return build_config::windows ? call == "NtFlushBuffersFileEx" || call == "FlushFileBuffers" : call == "fsync";
}

TEST_F(HeldPackageTest, TheTargetsParentIsFlushedAfterTheFinalRenameBestEffort) {
  struct Case {
    const char* name;
    int flush_error;  // 0: the flush succeeds; 5 is EIO, on Windows ERROR_ACCESS_DENIED
  };
  int n = 0;
  for (const Case& c : {Case{"a flush that succeeds", 0}, Case{"a flush that fails", 5}}) {
    SCOPED_TRACE(c.name);
    const fs::Path target = dir / (L"Ziele/Ziel-" + std::to_wstring(++n));
    long flushes_before_rename = 0;
    if (c.flush_error != 0) {
      // A dry run counts the flushes up to the final rename; the next one is the parent's.
      fault::arm({});
      ASSERT_EQ(install(dir / L"Ziele/Probe"), "");
      const std::vector<std::string> calls = fault::recorded_calls();
      const auto rename = std::find(calls.rbegin(), calls.rend(), kFinalRename);
      ASSERT_NE(rename, calls.rend());
      const auto until = calls.end() - (rename - calls.rbegin());
      for (auto call = calls.begin(); call != until; ++call) {
        if (*call == (build_config::windows ? "NtFlushBuffersFileEx" : "fsync")) ++flushes_before_rename;
      }
      std::vector<int> codes(static_cast<std::size_t>(flushes_before_rename) + 1, 0);
      codes.back() = c.flush_error;
      sys::test::script(build_config::windows ? "NtFlushBuffersFileEx" : "fsync", codes);
    }
    fault::arm({});
    EXPECT_EQ(install(target), "") << "a failed flush after the rename is no failure";
    sys::test::clear_hooks();
    const std::vector<std::string> calls = fault::recorded_calls();
    const auto rename = std::find(calls.rbegin(), calls.rend(), kFinalRename);
    ASSERT_NE(rename, calls.rend());
    const long after = std::count_if(calls.rbegin(), rename, flushes_a_folder);
    EXPECT_GE(after, 1) << "the target's parent is not flushed after the rename";
    EXPECT_EQ(read_file(fs::join(target, L"TAVO-x64-installation.txt")).rfind("TAVO-WIN10-X64-1.0.0", 0), 0u);
  }
}

}  // namespace
}  // namespace tavo::test
