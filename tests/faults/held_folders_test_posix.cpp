// Another program swaps the package's or the installation's folders and files for links while a setup runs,
// each swap made at a chosen step of the run: nothing is ever read or written through the link, and the
// installation holds only what the checks read.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "common/utf8.hpp"
#include "held_package_fixture.hpp"

namespace tavo::test {
namespace {

namespace stdfs = std::filesystem;

// Another tree with the same names: the original software with one program changed and a file of its own.
void write_foreign_copy(const stdfs::path& from, const stdfs::path& to) {
  stdfs::copy(from, to, stdfs::copy_options::recursive);
  for (const auto& entry : stdfs::recursive_directory_iterator(to)) {
    if (entry.path().filename() == "Tavo.exe" || entry.path().filename() == "TAVO-starten.exe") {
      write_file(from_std(entry.path()), "MZ foreign");
    }
  }
  write_file(from_std(to / "fremd.txt"), "foreign");
}

bool holds_foreign_content(const fs::Path& folder) {
  if (!exists(folder)) return false;
  for (const auto& entry : stdfs::recursive_directory_iterator(std_path(folder))) {
    if (entry.path().filename() == "fremd.txt") return true;
    if (entry.is_regular_file() && read_file(from_std(entry.path())) == "MZ foreign") return true;
  }
  return false;
}

TEST_F(HeldPackageTest, APackageFolderSwappedForALinkAfterTheChecksIsNeverFollowed) {
  // The folders as the run holds them from its checks on: the trees' parent, each tree, the payload.
  const char* const folders[] = {"Originalsoftware", "Originalsoftware/App", "Originalsoftware/Tavo", "Dateien"};
  int n = 0;
  for (const char* name : folders) {
    SCOPED_TRACE(name);
    const stdfs::path folder = std_path(dir / (L"Paket/" + wide_from_utf8(name)));
    const stdfs::path parked = folder.string() + "-echt";
    const stdfs::path foreign = std_path(dir / (L"Fremd-" + std::to_wstring(++n)));
    write_foreign_copy(folder, foreign);
    const fs::Path target = dir / (L"Ziele/Ziel-" + std::to_wstring(n));
    // After every check, as the staging folder is made.
    const auto ran = before(kCreateFolder, 1, [&] {
      stdfs::rename(folder, parked);
      stdfs::create_directory_symlink(foreign, folder);
    });
    EXPECT_EQ(install(target), "");
    sys::test::clear_hooks();
    ASSERT_TRUE(*ran);
    EXPECT_FALSE(holds_foreign_content(target)) << "content of the swapped-in tree was installed";
    EXPECT_EQ(read_file(fs::join(target, L"App/Bin/Tavo.exe")), "MZ editor");
    stdfs::remove(folder);
    stdfs::rename(parked, folder);
  }
  EXPECT_EQ(files_below(dir / L"Paket"), package);
}

TEST_F(HeldPackageTest, AStagingFolderSwappedForALinkIsNeitherWrittenThroughNorPublished) {
  const fs::Path target = dir / L"Ziele/Ziel";
  const fs::Path foreign = dir / L"Fremd";
  write_file(fs::join(foreign, L"App/Bin/TavoDrv.dll"), "the user's own DLL");
  write_file(fs::join(foreign, L"App/Bin/tset.ini"), "[Own]\n");
  const Files foreign_before = files_below(foreign);
  stdfs::path parked;
  // Right after the staging folder was made, as its first folder ("App") is made in it.
  const auto ran = before(kCreateFolder, 2, [&] {
    const stdfs::path staging = std_path(fs::parent(target)) / staging_beside(target);
    parked = staging.string() + "-weg";
    stdfs::rename(staging, parked);
    stdfs::create_directory_symlink(std_path(foreign), staging);
  });
  const std::string message = install(target);
  ASSERT_TRUE(*ran);
  EXPECT_EQ(message.rfind("Cannot finalize installation: ", 0), 0u) << message;
  EXPECT_EQ(files_below(foreign), foreign_before) << "written through the link";
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(std_path(target)))) << "the link became the target";
  // The filled folder is the one that was made, wherever it was moved.
  EXPECT_EQ(read_file(from_std(parked / "App/Bin/TavoDrv.dll")), payload.at("TavoDrv.dll"));
}

TEST_F(HeldPackageTest, ATargetsParentRenamedOrSwappedDuringTheFillIsNoSuccess) {
  // After the containment was judged on the held parent, somebody renames it; at its old name stands an empty
  // folder, or a link into the original software. The installation is completed where the held parent went, but
  // the target the user was shown is not the installation: the run must not say that it is.
  struct Case {
    const char* name;
    std::function<void(const stdfs::path& old_name)> replace;
  };
  const Case cases[] = {
      {"an empty folder", [](const stdfs::path& old_name) { stdfs::create_directory(old_name); }},
      {"a link into the package",
       [this](const stdfs::path& old_name) {
         stdfs::create_directory_symlink(std_path(dir / L"Paket/Originalsoftware/App"), old_name);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring parent = L"Ziele/Eltern-" + std::to_wstring(++n);
    make_directories(dir / parent);
    const fs::Path target = dir / (parent + L"/Ziel");
    const auto ran = before(kCreateFolder, 2, [&] {  // as the staging folder's first folder is made
      stdfs::rename(std_path(dir / parent), std_path(dir / (parent + L"-echt")));
      c.replace(std_path(dir / parent));
    });
    const std::string message = install(target);
    sys::test::clear_hooks();
    ASSERT_TRUE(*ran);
    EXPECT_EQ(message.rfind("Cannot finalize installation: ", 0), 0u) << message;
    // The message names where the installation went.
    EXPECT_NE(message.find(utf8_from_wide(fs::absolute_normal_form(dir / (parent + L"-echt/Ziel")).text())),
              std::string::npos) << message;
    EXPECT_EQ(files_below(dir / L"Paket"), package) << "written into the package";
    EXPECT_EQ(read_file(dir / (parent + L"-echt/Ziel/Anleitung.txt")), "Anleitung\r\n");
  }
}

TEST_F(HeldPackageTest, AnEntrySwappedInAtTheFinalRenameNeverStandsAtTheTarget) {
  // Between the look at the staging name and the rename itself, the staging folder is swapped for a link to a
  // folder of the user's: the rename publishes the link, which must go back at once.
  const fs::Path target = dir / L"Ziele/Ziel";
  const fs::Path users = dir / L"Eigenes";
  write_file(fs::join(users, L"brief.txt"), "the user's letter");
  const Files users_before = files_below(users);
  stdfs::path staging;
  stdfs::path parked;
  const auto ran = before("renameat2", 1, [&] {
    staging = std_path(fs::parent(target)) / staging_beside(target);
    parked = staging.string() + "-weg";
    stdfs::rename(staging, parked);
    stdfs::create_directory_symlink(std_path(users), staging);
  });
  const std::string message = install(target);
  sys::test::clear_hooks();
  ASSERT_TRUE(*ran);
  EXPECT_EQ(message.rfind("Cannot finalize installation: ", 0), 0u) << message;
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(std_path(target)))) << "the swapped-in entry stands at the target";
  EXPECT_EQ(files_below(users), users_before) << "the user's folder changed";
  // The link is back at the staging name, still leading to the user's folder.
  EXPECT_TRUE(stdfs::is_symlink(staging));
  EXPECT_EQ(read_file(from_std(parked / "App/Bin/TavoDrv.dll")), payload.at("TavoDrv.dll"));
}

TEST_F(HeldPackageTest, ATargetReplacedByACopyOfTheInstallationAfterTheRenameIsNoSuccess) {
  // Right after the final rename, as the target's parent is flushed, the target is moved away and a complete
  // copy of it stands at its name: the same files, but not the folder that was filled and renamed.
  fault::arm({});
  ASSERT_EQ(install(dir / L"Probe/Ziel"), "");
  const long flushes = sys::test::count_of("fsync");  // the parent's flush is the run's last
  const fs::Path target = dir / L"Ziele/Ziel";
  const auto ran = before("fsync", flushes, [&] {
    stdfs::rename(std_path(target), std_path(dir / L"Ziele/Ziel-echt"));
    stdfs::copy(std_path(dir / L"Ziele/Ziel-echt"), std_path(target), stdfs::copy_options::recursive);
  });
  const std::string message = install(target);
  sys::test::clear_hooks();
  ASSERT_TRUE(*ran);
  EXPECT_EQ(message.rfind("Cannot finalize installation: ", 0), 0u) << message;
  EXPECT_EQ(files_below(target), files_below(dir / L"Ziele/Ziel-echt")) << "not a faithful copy: the case shows nothing";
}

TEST_F(HeldPackageTest, TheRenameBackOfASwappedInEntryNeverReplacesWhatTookTheStagingName) {
  // The staging folder is swapped for the user's folder at the instant of the final rename, and before that
  // entry can go back, an empty folder takes the staging name: the entry stays where the rename put it, and
  // the folder at the staging name is left as it is (a rename that may replace would put the user's folder
  // over it).
  const fs::Path target = dir / L"Ziele/Ziel";
  const fs::Path users = dir / L"Eigenes";
  write_file(fs::join(users, L"brief.txt"), "the user's letter");
  stdfs::path staging;
  const auto swapped = before("renameat2", 1, [&] {
    staging = std_path(fs::parent(target)) / staging_beside(target);
    stdfs::rename(staging, staging.string() + "-weg");
    stdfs::rename(std_path(users), staging);
  });
  const auto taken = before("renameat2", 2, [&] { stdfs::create_directory(staging); });
  const std::string message = install(target);
  sys::test::clear_hooks();
  ASSERT_TRUE(*swapped && *taken);
  EXPECT_EQ(message.rfind("Cannot finalize installation: ", 0), 0u) << message;
  EXPECT_TRUE(stdfs::is_empty(staging)) << "the folder at the staging name was replaced";
  EXPECT_EQ(read_file(fs::join(target, L"brief.txt")), "the user's letter");
}

TEST_F(HeldPackageTest, ALinkedGuideOrPayloadFileIsRefused) {
  struct Case {
    const char* name;
    const char* file;      // below the package
    long before_creation;  // 0: linked from the start; n: swapped just before the run's nth folder creation
  };
  const Case cases[] = {
      {"the guide, from the start", "Anleitung.txt", 0},
      {"the guide, swapped after the checks", "Anleitung.txt", 1},
      {"a payload program, from the start", "Dateien/TAVO-starten.exe", 0},
      {"a payload program, swapped after the checks", "Dateien/TAVO-starten.exe", 1},
      {"a payload program, swapped during the copy", "Dateien/TAVO-starten.exe", 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const stdfs::path file = std_path(dir / (L"Paket/" + wide_from_utf8(c.file)));
    // The file's own bytes, readable by its owner only: following the link would pass every check.
    const stdfs::path secret = std_path(dir / (L"geheim-" + std::to_wstring(++n)));
    stdfs::copy_file(file, secret);
    stdfs::permissions(secret, stdfs::perms::owner_read | stdfs::perms::owner_write);
    const stdfs::path parked = file.string() + ".echt";
    auto swap = [&] {
      stdfs::rename(file, parked);
      stdfs::create_symlink(secret, file);
    };
    std::shared_ptr<bool> ran = std::make_shared<bool>(true);
    if (c.before_creation == 0) {
      swap();
    } else {
      ran = before(kCreateFolder, c.before_creation, swap);
    }
    const fs::Path target = dir / (L"Ziele/Ziel-" + std::to_wstring(n));
    EXPECT_EQ(install(target), "Linked source files are unsupported");
    sys::test::clear_hooks();
    EXPECT_TRUE(*ran);
    EXPECT_FALSE(exists(target));
    stdfs::remove(file);
    stdfs::rename(parked, file);
  }
  EXPECT_EQ(files_below(dir / L"Paket"), package);
}

}  // namespace
}  // namespace tavo::test
