// The door of the test build: a hook runs just before the chosen call, once; the fault switch fails the chosen
// call with the chosen error; a fault aimed at a place fails only the calls that act on it; what a hook raises
// reaches the test.
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "common/system_error.hpp"
#include "fs/file_operations.hpp"
#include "fs/filesystem_error.hpp"
#include "fs/text_file.hpp"
#include "support/test_support.hpp"
#include "sys/door_control.hpp"
#include "tavo/build_config.hpp"

namespace tavo {
namespace {

const std::string kMakeFolder = build_config::windows ? "CreateDirectoryW" : "mkdir";
const std::string kWrite = build_config::windows ? "WriteFile" : "write";

class Door : public ::testing::Test {
 protected:
  void TearDown() override {
    sys::test::clear_hooks();
    fault::arm({});
  }
  test::TempDir dir_;
};

TEST_F(Door, HookRunsJustBeforeTheChosenCallAndOnlyOnce) {
  int runs = 0;
  sys::test::before_call(kMakeFolder, 2, [&] {
    ++runs;
    test::write_file(dir_ / L"b", "placed just before the call");
  });
  fs::create_directory(dir_ / L"a");
  EXPECT_EQ(runs, 0);
  // The second folder's creation meets the file that the hook placed at its name.
  const auto error = test::raised<fs::FileSystemError>([&] { fs::create_directory(dir_ / L"b"); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), std::errc::file_exists);
  EXPECT_EQ(runs, 1);
  fs::create_directory(dir_ / L"c");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(test::read_file(dir_ / L"b"), "placed just before the call");
}

TEST_F(Door, FaultSwitchFailsThePlannedCallWithThePlannedError) {
  const int error = build_config::windows ? 112 : ENOSPC;  // ERROR_DISK_FULL
  fault::arm({});
  fs::create_directory(dir_ / L"a");
  const long calls_per_folder = fault::calls();
  ASSERT_GE(calls_per_folder, 1);
  EXPECT_EQ(sys::test::count_of(kMakeFolder), 1);

  fault::arm({calls_per_folder, false, error});
  const auto raised = test::raised<fs::FileSystemError>([&] { fs::create_directory(dir_ / L"b"); });
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->code(), system_error_code(error));
  EXPECT_TRUE(fault::fired());
  EXPECT_EQ(fault::failed_call(), kMakeFolder);
  EXPECT_FALSE(test::exists(dir_ / L"b"));
}

// A place is met at a folder boundary, through a path (the folder's creation) or an open file (the write), and
// only the chosen occurrence at that place fails.
TEST_F(Door, FaultAimedAtAPlaceFailsOnlyThatPlacesCall) {
  const int error = build_config::windows ? 112 : ENOSPC;  // ERROR_DISK_FULL
  for (const wchar_t* folder : {L"App", L"MyApp", L"Ziel", L"Ziel/App", L"Ziel/MyApp"}) {
    fs::create_directory(dir_ / folder);
  }
  sys::test::fail_at_place(kMakeFolder, "App/Bin", 2, error);
  sys::test::fail_at_place(kWrite, "App/Bin/a.txt", 1, error);
  fs::create_directory(dir_ / L"App/Bin");        // the place's first folder creation
  fs::create_directory(dir_ / L"MyApp/Bin");      // not the place: "MyApp" is another folder
  fs::create_directory(dir_ / L"Ziel/MyApp/Bin");
  const auto raised = test::raised<fs::FileSystemError>([&] { fs::create_directory(dir_ / L"Ziel/App/Bin"); });
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->code(), system_error_code(error));
  EXPECT_FALSE(test::exists(dir_ / L"Ziel/App/Bin"));
  fs::create_directory(dir_ / L"Ziel/App/Bin");  // the third: not aimed at

  EXPECT_FALSE(fs::write_own_text_file(dir_ / L"MyApp/Bin/a.txt", "text\n"));
  EXPECT_FALSE(fs::write_own_text_file(dir_ / L"App/Bin/b.txt", "text\n"));
  EXPECT_EQ(fs::write_own_text_file(dir_ / L"App/Bin/a.txt", "text\n"), system_error_code(error));
  EXPECT_FALSE(fs::write_own_text_file(dir_ / L"Ziel/App/Bin/a.txt", "text\n"));
  EXPECT_TRUE(fault::fired());
  EXPECT_EQ(fault::failed_call(), kMakeFolder);
}

TEST_F(Door, WhatAHookRaisesReachesTheTest) {
  sys::test::before_call(kMakeFolder, 1, [] { throw std::runtime_error("hook failed"); });
  fs::create_directory(dir_ / L"a");  // the run goes on: the hook's failure is the test's, not the program's
  EXPECT_TRUE(test::exists(dir_ / L"a"));
  EXPECT_EQ(test::message_raised<std::runtime_error>([] { sys::test::clear_hooks(); }), "hook failed");
}

}  // namespace
}  // namespace tavo
