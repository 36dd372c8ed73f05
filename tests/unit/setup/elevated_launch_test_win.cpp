// The elevated launch of the driver installer and the check, before anything is written, that the programs can
// be started from the target; "Windows as documented" stands in where Wine differs.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "common/run_log.hpp"
#include "fs/path_forms.hpp"
#include "setup/driver_binding.hpp"
#include "setup/elevated_launch.hpp"
#include "support/test_support.hpp"
#include "sys/documented_control_win.hpp"
#include "sys/calls_win.hpp"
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

struct Lines final : run_log::Writer {
  std::vector<std::string> lines;
  void line(std::string_view text) noexcept override { lines.emplace_back(text); }
};

// The elevated token has none of the drive letters of the user's logon session: whatever the drive, the shell
// gets the installer and its own folder by names that the elevated process reaches.
TEST_F(ElevatedLaunch, EveryPlanStartsTheInstallerInItsOwnFolderByANameTheElevatedTokenSees) {
  const fs::Path real = dir_ / L"Echt";
  test::write_file(fs::join(real, L"Ziel\\TAVO-Treiber-installieren.exe"), "MZ");
  const std::wstring share = L"\\\\tavoserver\\share";
  struct Case {
    std::string what;
    std::vector<sys::documented::MappedDrive> mapped;
    std::vector<sys::documented::SubstDrive> subst;
    std::wstring program;
    std::wstring folder;  // expected lpDirectory; lpFile is the installer in it
    std::string form;     // expected start of the form in the log
  };
  const std::wstring real_ziel = fs::join(real, L"Ziel").text();
  const Case cases[] = {
      {"local drive", {}, {}, real_ziel + L"\\TAVO-Treiber-installieren.exe", real_ziel, "its path as given, "},
      {"mapped drive", {{L'M', share}}, {}, L"M:\\Ziel\\TAVO-Treiber-installieren.exe", share + L"\\Ziel",
       "the UNC form of its mapped network drive, "},
      {"subst drive", {}, {{L'S', real.text()}}, L"S:\\Ziel\\TAVO-Treiber-installieren.exe", real_ziel,
       "the final path of its file (drive S: is the subst drive of " + run_log::quoted(real.text()) + "), "},
      {"UNC target", {}, {}, share + L"\\Ziel\\TAVO-Treiber-installieren.exe", share + L"\\Ziel",
       "its path as given (its final path cannot be had: "},
      // WNet answers ERROR_CONNECTION_UNAVAIL; the letter still reaches the file (the test's folder stands in
      // for the share), and the file's final path names the share.
      {"disconnected mapped drive", {{L'M', share, false}}, {{L'M', real.text()}},
       L"M:\\Ziel\\TAVO-Treiber-installieren.exe", share + L"\\Ziel", "the final path of its file, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sys::documented::Rules rules;
    rules.mapped_drives = c.mapped;
    rules.subst_drives = c.subst;
    sys::documented::enforce(rules);
    fault::arm({});
    sys::test::script("ShellExecuteExW", {ERROR_CANCELLED});  // declined: nothing is started
    Lines log;
    {
      const run_log::Recording recording(log);
      EXPECT_EQ(run_elevated(fs::Path(c.program)), std::nullopt);
    }
    const std::vector<std::wstring> given = sys::test::texts_of("ShellExecuteExW");
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0], c.folder + L"\\TAVO-Treiber-installieren.exe");
    EXPECT_EQ(given[1], c.folder);
    const std::string expected = "Driver installer: launched by " + c.form;
    const bool noted = std::any_of(log.lines.begin(), log.lines.end(), [&](const std::string& line) {
      return line.rfind(expected, 0) == 0 && line.find(", in its folder " + run_log::quoted(c.folder)) != std::string::npos;
    });
    EXPECT_TRUE(noted) << expected << "\n" << testing::PrintToString(log.lines);
  }
}

// What the program was started by before: the drive letter itself, which the elevated token does not have.
TEST_F(ElevatedLaunch, AProgramOnASubstDriveIsNotFoundByTheElevatedToken) {
  const fs::Path real = dir_ / L"Echt";
  test::write_file(fs::join(real, L"TAVO-Treiber-installieren.exe"), "MZ");
  sys::documented::Rules rules;
  rules.subst_drives = {{L'S', real.text()}};
  sys::documented::enforce(rules);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"runas";
  info.lpFile = L"S:\\TAVO-Treiber-installieren.exe";
  EXPECT_FALSE(sys::ShellExecuteExW(&info));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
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

TEST_F(DeepTarget, TheInstallerPastMaxPathIsLaunchedByItsShortNames) {
  // ShellExecuteExW takes no long-path form: the installer and its folder are handed over by names short
  // enough, which lead to the same file.
  const fs::Path installer = fs::join(target_, L"Treiber\\TAVO-Treiber-installieren.exe");
  test::write_file(installer, "MZ deep");
  ASSERT_GE(installer.text().size(), static_cast<std::size_t>(MAX_PATH));
  const fs::ShortNameForm found = fs::short_name_form(installer);
  if (found.short_existing == found.existing) GTEST_SKIP() << "this volume keeps no 8.3 short names";
  fault::arm({});
  sys::test::script("ShellExecuteExW", {ERROR_CANCELLED});  // declined: nothing is started
  EXPECT_EQ(run_elevated(installer), std::nullopt);
  const std::vector<std::wstring> given = sys::test::texts_of("ShellExecuteExW");
  ASSERT_EQ(given.size(), 2u);
  EXPECT_LT(given[0].size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_LT(given[1].size(), fs::kCurrentFolderLimit);
  EXPECT_EQ(test::read_file(fs::Path(given[0])), "MZ deep") << "the short name leads elsewhere";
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
