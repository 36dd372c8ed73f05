// Who holds the files below a folder: the Restart Manager takes files only, so the folder's files are registered
// in groups, and the answer says when it may be incomplete (more files than are asked about, a group the system
// refused). The groups are counted at the door; Wine's Restart Manager names nobody.
#include "fs/file_holders.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.hpp"
#include "sys/door_control.hpp"

namespace tavo::fs {
namespace {

constexpr char kRegister[] = "RmRegisterResources";
constexpr char kList[] = "RmGetList";
constexpr int kWriteFault = 29;  // ERROR_WRITE_FAULT: the registry could not be written

TEST(FileHolders, FilesAreRegisteredInGroupsAndIncompleteNamesAreSaid) {
  struct Case {
    const char* name;
    HolderQuery query;
    std::vector<int> registrations;  // the system's answers to the groups, in turn (0: registered)
    long groups;
    long lists;
    std::string incomplete;
  };
  const std::vector<Case> cases = {
      {"all files in groups of 5", {100, 5, 1 << 17}, {}, 3, 1, ""},
      {"the first 10 files in groups of 4", {10, 4, 1 << 17}, {}, 3, 1,
       "only the first 10 files were asked about"},
      {"groups bounded by the names' length", {100, 100, 1}, {}, 12, 1, ""},
      {"a refused second group", {100, 5, 1 << 17}, {0, kWriteFault}, 2, 1,
       "7 of 12 files could not be registered (29 "},
      {"a refused first group", {100, 5, 1 << 17}, {kWriteFault}, 1, 0, "12 of 12 files could not be registered"},
  };
  test::TempDir dir;
  const Path folder = dir / L"Ziel.vorbereitung-4711";
  for (int i = 0; i < 12; ++i) {
    const wchar_t* place = i == 0 ? L"Datei-" : i % 2 == 0 ? L"App/Datei-" : L"Tavo/Unten/Datei-";
    test::write_file(join(folder, place + std::to_wstring(i) + L".bin"), "x");
  }
  // Held as the staging folder is held for its rename: its own entries are listed on that handle.
  HeldFolder held;
  ASSERT_EQ(test::held(dir.path()).open_folder(L"Ziel.vorbereitung-4711", held, Hold::renaming), std::error_code());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fault::arm({});
    if (!c.registrations.empty()) sys::test::script(kRegister, c.registrations);
    const FileHolders holders = file_holders(held, c.query);
    sys::test::clear_hooks();
    EXPECT_EQ(sys::test::count_of(kRegister), c.groups);
    EXPECT_EQ(sys::test::count_of(kList), c.lists);
    EXPECT_EQ(holders.incomplete.substr(0, c.incomplete.size()), c.incomplete);
    EXPECT_EQ(holders.incomplete.empty(), c.incomplete.empty()) << holders.incomplete;
  }
}

}  // namespace
}  // namespace tavo::fs
