// The elevated launch of the driver installer and the check, before anything is written, that the programs can
// be started from the target; "Windows as documented" stands in where Wine differs.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>

#include "common/error.hpp"
#include "fs/path_forms.hpp"
#include "setup/driver_binding.hpp"
#include "setup/elevated_launch.hpp"
#include "support/test_support.hpp"
#include "sys/documented_control_win.hpp"
#include "sys/door_control.hpp"

namespace tavo::setup {
namespace {

class ElevatedLaunch : public ::testing::Test {
 protected:
  void TearDown() override { sys::documented::enforce({}); }
  test::TempDir dir_;
};

TEST_F(ElevatedLaunch, OnAMappedDriveTheProgramIsNamedByItsUncForm) {
  struct Case {
    const wchar_t* share;
    const wchar_t* program;
    const wchar_t* launched;
  };
  const Case cases[] = {
      {L"\\\\tavoserver\\share", L"M:\\Ziel\\TAVO-Treiber-installieren.exe",
       L"\\\\tavoserver\\share\\Ziel\\TAVO-Treiber-installieren.exe"},
      {L"\\\\tavoserver\\share\\", L"m:\\Ziel\\TAVO-Treiber-installieren.exe",
       L"\\\\tavoserver\\share\\Ziel\\TAVO-Treiber-installieren.exe"},
      // Another drive and a UNC path stay as they are.
      {L"\\\\tavoserver\\share", L"C:\\Ziel\\TAVO-Treiber-installieren.exe", L"C:\\Ziel\\TAVO-Treiber-installieren.exe"},
      {L"\\\\tavoserver\\share", L"\\\\other\\s\\TAVO-Treiber-installieren.exe",
       L"\\\\other\\s\\TAVO-Treiber-installieren.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.program)));
    sys::documented::Rules rules;
    rules.mapped_drives = {{L'M', c.share}};
    sys::documented::enforce(rules);
    EXPECT_EQ(elevated_launch_path(fs::Path(c.program)).text(), c.launched);
  }
  // Without a mapped drive, Wine's own answer: a local drive has no UNC form.
  sys::documented::enforce({});
  const fs::Path local = dir_ / L"TAVO-Treiber-installieren.exe";
  EXPECT_EQ(elevated_launch_path(local), local);
}

TEST_F(ElevatedLaunch, TheShellShowsNoErrorBoxOfItsOwn) {
  fault::arm({});
  EXPECT_EQ(run_elevated(dir_ / L"fehlt.exe"), std::nullopt);
  EXPECT_EQ(sys::test::count_of("ShellExecuteExW"), 1);
  EXPECT_NE(sys::test::flags_of("ShellExecuteExW") & SEE_MASK_FLAG_NO_UI, 0u);
  EXPECT_NE(sys::test::flags_of("ShellExecuteExW") & SEE_MASK_NOCLOSEPROCESS, 0u);
}

// A target so deep that its programs lie past MAX_PATH, below a folder that exists.
class DeepTarget : public ElevatedLaunch {
 protected:
  void SetUp() override {
    fs::Path deep = dir_.path();
    while (deep.text().size() < 240) deep = fs::join(deep, L"Ein Ordner mit einem langen Namen");
    test::make_directories(deep);
    existing_ = deep;
    target_ = fs::join(deep, L"Tessaroll TAVO-x64");
  }
  fs::Path existing_;
  fs::Path target_;
};

TEST_F(DeepTarget, ProgramsStartableByTheShortNamesOfTheExistingFoldersAreAccepted) {
  const fs::ShortNameForm found = fs::short_name_form(target_);
  if (found.short_existing == found.existing) GTEST_SKIP() << "this volume keeps no 8.3 short names";
  EXPECT_NO_THROW(check_programs_can_start(target_));
  // A short target needs no short names at all.
  sys::documented::Rules none;
  none.no_short_names = true;
  sys::documented::enforce(none);
  EXPECT_NO_THROW(check_programs_can_start(dir_ / L"Ziel"));
}

TEST_F(DeepTarget, WithoutShortNamesTheTargetIsRefusedNamingTheProgram) {
  sys::documented::Rules none;
  none.no_short_names = true;
  sys::documented::enforce(none);
  const auto e = test::raised<Error>([&] { check_programs_can_start(target_); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->what(), "Cannot start device helper");
  EXPECT_EQ(e->reason().rfind("the device-check tool \"", 0), 0u) << e->reason();
  EXPECT_NE(e->reason().find("have no 8.3 short names"), std::string::npos) << e->reason();
  EXPECT_NE(e->reason().find("fewer than 260"), std::string::npos) << e->reason();
}

TEST_F(DeepTarget, FoldersStillToBeMadeCountAtTheirFullLength) {
  // Short names for what exists now do not help when the folders still to be made are too long by themselves.
  const fs::Path target = fs::join(dir_.path(), std::wstring(120, L'n') + L"\\" + std::wstring(120, L'm'));
  const auto e = test::raised<Error>([&] { check_programs_can_start(target); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->what(), "Cannot start device helper");
}

}  // namespace
}  // namespace tavo::setup
