// A fault at every call: a whole installation runs once for every call that touches the file system (for the
// first call of each site under Wine and the sanitizer: fault_points.hpp), with that call failing (once, or from
// then on), and after each run the promises are checked: the package unchanged, no target unless complete,
// nothing beside it but staging folders, and a clean rerun completes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "sys/door_control.hpp"
#include "common/utf8.hpp"
#include "driver_fixtures.hpp"
#include "fault_points.hpp"
#include "fs/path_forms.hpp"
#include "install/installation_marker.hpp"
#include "install/transaction.hpp"
#include "package_files.hpp"
#include "support/test_support.hpp"
#include "tavo/build_config.hpp"

namespace tavo {
namespace {

using test::Files;
using test::files_below;

// A place of the program: the step of the run (run_log::Step), the call, the site that made it ("<file>
// <function>:<line>"), and for a close, where what it closes was opened ("" for every other call).
using Place = std::tuple<std::string, std::string, std::string, std::string>;

Place place_of(const fault::Call& call) {
  return {call.step, call.name, call.place + ':' + std::to_string(call.line), call.opened};
}

std::string text_of(const Place& place) {
  const auto& [step, call, site, opened] = place;
  return "{\"" + step + "\", \"" + call + "\", \"" + site + "\", \"" + opened + "\"}";
}

// The places where a failed call lets the run complete, each with why that is right. A call that fails anywhere
// else without failing the run is a fault the program swallowed; and each place here is met by the walk. Each
// row is one call at one line of one step (a close: of what was opened at one line).
const std::map<Place, std::string> kToleratedPosix = {
    // The closes of what was only read, or of what failed on the way: a written copy is closed explicitly, and
    // its close checked.
    {{"Checking the package", "close", "handles_posix.hpp close_owned:11", "input_file_posix.cpp open_at:50"},
     "a listed package file, only read for its digest"},
    {{"Checking the package", "close", "handles_posix.hpp close_owned:11", "input_file_posix.cpp open:39"},
     "a manifest or the package's record, only read"},
    {{"Checking the editor's folders", "close", "handles_posix.hpp close_owned:11", "input_file_posix.cpp open:39"},
     "the settings template, only read"},
    {{"Editor settings, user folders and marker", "close", "handles_posix.hpp close_owned:11",
      "input_file_posix.cpp open_at:50"},
     "the settings template, only read"},
    {{"Copying into the staging folder", "close", "handles_posix.hpp close_owned:11",
      "kernel_copy_posix.cpp copy_to_new_file:72"},
     "a package file read for its copy"},
    {{"Copying into the staging folder", "close", "handles_posix.hpp close_owned:11",
      "tree_copy_posix.cpp copy_tree:132"},
     "the descriptor of a folder the copy made, used to make entries in it: a folder has no data to lose"},
    {{"Copying into the staging folder", "close", "handles_posix.hpp close_owned:11", "tree_copy_posix.cpp make_folder:28"},
     "the same, for a folder below"},
    {{"Checking that the target lies outside the original software", "close", "handles_posix.hpp close_owned:11",
      "containment_posix.cpp search_on_disk:50"},
     "a folder on the way to the target's nearest existing folder, only looked at"},
    {{"Checking that the target lies outside the original software", "close", "handles_posix.hpp close_owned:11",
      "containment_posix.cpp search_on_disk:55"},
     "the same"},
    // The closes of held folders: a folder has no data to lose.
    {{"Checking the package", "close", "handles_posix.hpp close_owned:11", "folder_walk_posix.hpp open_folder_fd:59"},
     "a package folder held while it was checked"},
    {{"Copying into the staging folder", "close", "handles_posix.hpp close_owned:11",
      "folder_walk_posix.hpp open_folder_fd:59"},
     "a package folder or a made folder held while it was copied"},
    {{"Editor settings, user folders and marker", "close", "handles_posix.hpp close_owned:11",
      "folder_walk_posix.hpp open_folder_fd:59"},
     "a folder of the staging folder held while its settings or user folders were made"},
    {{"Creating the staging folder", "close", "handles_posix.hpp close_owned:11", "held_folder_posix.cpp open:29"},
     "the target's nearest existing folder, held while its missing folders were made, and let go for the last"},
    {{"Renaming the staging folder to the target", "close", "handles_posix.hpp close_owned:11",
      "folder_walk_posix.hpp open_folder_fd:59"},
     "the staging folder, let go after its rename"},
    {{"Letting go of the package", "close", "handles_posix.hpp close_owned:11", "folder_walk_posix.hpp open_folder_fd:59"},
     "the package's folders, let go at the end"},
    {{"Letting go of the package", "close", "handles_posix.hpp close_owned:11", "held_folder_posix.cpp open:29"},
     "the target's parent, let go at the end"},
    // The ends of listings that were read: the listing and its descriptor are released either way.
    {{"Checking that the target lies outside the original software", "closedir", "handles_posix.hpp close_owned_listing:12",
      "folder_walk_posix.hpp open_folder_fd:59"},
     "a listing of the original software's folders, searched for the target's folder"},
    {{"Checking the original software's trees for links", "closedir", "handles_posix.hpp close_owned_listing:12",
      "folder_walk_posix.hpp open_folder_fd:59"},
     "a listing of a tree looked at for links"},
    {{"Copying into the staging folder", "closedir", "handles_posix.hpp close_owned_listing:12",
      "folder_walk_posix.hpp open_folder_fd:59"},
     "a listing of a tree copied"},
    // The search for the target's folder in the original software: a folder it cannot open, list or look at is
    // no way in (the target's parent was opened already; the search only looks for it).
    {{"Checking that the target lies outside the original software", "openat", "folder_walk_posix.hpp open_folder_fd:59", ""},
     "a folder of the original software that cannot be opened"},
    {{"Checking that the target lies outside the original software", "fdopendir", "folder_walk_posix.hpp open_folder:74", ""},
     "the same, listed"},
    {{"Checking that the target lies outside the original software", "readdir", "folder_walk_posix.hpp walk:93", ""},
     "the same, read"},
    {{"Checking that the target lies outside the original software", "fstatat", "containment_posix.cpp visit:23", ""},
     "an entry of the original software that cannot be looked at"},
    {{"Checking that the target lies outside the original software", "fstat", "file_identity_posix.cpp identity_of:11", ""},
     "the identity of a folder of the original software"},
    {{"Checking that the target lies outside the original software", "openat", "containment_posix.cpp search_on_disk:50", ""},
     "a folder on the way to the target's nearest existing folder, which cannot be opened"},
    {{"Checking that the target lies outside the original software", "fstat", "containment_posix.cpp search_on_disk:52", ""},
     "the same, looked at"},
    {{"Checking that the target lies outside the original software", "openat", "containment_posix.cpp search_on_disk:55", ""},
     "the same, one folder further"},
    {{"Checking that the target lies outside the original software", "fstat", "containment_posix.cpp search_on_disk:57", ""},
     "the same, looked at"},
    // Best effort by design.
    {{"Checking the free space", "fstatvfs", "held_folder_posix.cpp volume_space:125", ""},
     "the free space of the target's volume: a volume that cannot say is let be, as before the check"},
    {{"Flushing the target's parent folder", "fsync", "held_folder_posix.cpp flush_entries:116", ""},
     "the flush of the target's parent after the rename: the target is complete"},
};
const std::map<Place, std::string> kToleratedWindows = {
    // The closes of what was only read or only looked at, or of what failed on the way: a written copy is closed
    // explicitly, and its close checked.
    {{"Checking the package", "CloseHandle", "handles_win.hpp close_owned:13", "input_file_win.cpp open:26"},
     "a manifest or the package's record, only read"},
    {{"Checking the package", "CloseHandle", "handles_win.hpp close_owned:13", "file_copy_win.cpp open_source:18"},
     "a listed package file, only read for its digest"},
    {{"Checking the editor's folders", "CloseHandle", "handles_win.hpp close_owned:13", "input_file_win.cpp open:26"},
     "the settings template, only read"},
    {{"Editor settings, user folders and marker", "CloseHandle", "handles_win.hpp close_owned:13",
      "file_copy_win.cpp open_source:18"},
     "the settings template, only read"},
    {{"Copying into the staging folder", "CloseHandle", "handles_win.hpp close_owned:13",
      "file_copy_win.cpp open_source:18"},
     "a package file read for its copy"},
    {{"Copying into the staging folder", "CloseHandle", "handles_win.hpp close_owned:13",
      "tree_copy_win.cpp hold_folder:44"},
     "a source folder held while it was listed: a folder has no data to lose"},
    {{"Checking the original software's trees for links", "CloseHandle", "handles_win.hpp close_owned:13",
      "link_check_win.cpp operator():55"},
     "a folder of a tree opened for its listing while it was looked at for links: a folder has no data to lose"},
    {{"Copying into the staging folder", "CloseHandle", "handles_win.hpp close_owned:13",
      "link_check_win.cpp operator():55"},
     "the same, for the Presets tree looked at for links right before its copy"},
    {{"Editor settings, user folders and marker", "CloseHandle", "handles_win.hpp close_owned:13",
      "held_folder_win.cpp entry_kind:168"},
     "an entry opened for its attributes only"},
    {{"Renaming the staging folder to the target", "CloseHandle", "handles_win.hpp close_owned:13",
      "held_folder_win.cpp identity_at:106"},
     "the target's name opened for its identity only, after the rename"},
    {{"Confirming the target", "CloseHandle", "handles_win.hpp close_owned:13", "held_folder_win.cpp identity_at:106"},
     "the same, as a program the user starts reaches it"},
    {{"Checking that the target lies outside the original software", "CloseHandle", "handles_win.hpp close_owned:13", "containment_win.cpp search_on_disk:32"},
     "a folder on the way to the target's nearest existing folder, only looked at"},
    {{"Checking that the target lies outside the original software", "CloseHandle", "handles_win.hpp close_owned:13", "containment_win.cpp search_on_disk:41"},
     "the same folder, opened for its listing"},
    {{"Flushing the target's parent folder", "CloseHandle", "handles_win.hpp close_owned:13",
      "held_folder_win.cpp flush_entries:225"},
     "the target's parent, opened for its flush after the rename"},
    // The closes of held folders: a folder has no data to lose.
    {{"Checking the package", "CloseHandle", "handles_win.hpp close_owned:13", "held_folder_win.cpp try_open_held:46"},
     "a package folder held while it was checked"},
    {{"Copying into the staging folder", "CloseHandle", "handles_win.hpp close_owned:13",
      "held_folder_win.cpp try_open_held:46"},
     "a package folder or a made folder held while it was copied"},
    {{"Editor settings, user folders and marker", "CloseHandle", "handles_win.hpp close_owned:13",
      "held_folder_win.cpp try_open_held:46"},
     "a folder of the staging folder held while its settings or user folders were made"},
    {{"Creating the staging folder", "CloseHandle", "handles_win.hpp close_owned:13", "held_folder_win.cpp try_open_held:46"},
     "the target's nearest existing folder, held while its missing folders were made, and let go for the last"},
    {{"Renaming the staging folder to the target", "CloseHandle", "handles_win.hpp close_owned:13",
      "held_folder_win.cpp try_open_held:46"},
     "the staging folder, let go after its rename"},
    {{"Letting go of the package", "CloseHandle", "handles_win.hpp close_owned:13", "held_folder_win.cpp try_open_held:46"},
     "the package's folders and the target's parent, let go at the end"},
    // The search for the target's folder in the original software: a folder it cannot open or list is no way
    // in (the target's parent was opened already; the search only looks for it).
    {{"Checking that the target lies outside the original software", "CreateFileW", "containment_win.cpp search_on_disk:32", ""},
     "a folder on the way to the target's nearest existing folder, which cannot be opened"},
    {{"Checking that the target lies outside the original software", "GetFileInformationByHandleEx", "folder_entries_win.hpp read_batch:40", ""}, "a listing of the way that ends early"},
    {{"Checking that the target lies outside the original software", "CreateFileW", "containment_win.cpp search_on_disk:41", ""},
     "a folder of the original software that cannot be listed"},
    // The 128-bit file id of an identity, refused: the 64-bit index is read instead, as on a file system that
    // has no 128-bit ids.
    {{"Checking that the target lies outside the original software", "GetFileInformationByHandleEx", "file_identity_win.cpp identity_of:22", ""}, "a folder of the search"},
    {{"Checking the package", "GetFileInformationByHandleEx", "file_identity_win.cpp identity_of:22", ""},
     "a package file or folder"},
    {{"Copying into the staging folder", "GetFileInformationByHandleEx", "file_identity_win.cpp identity_of:22", ""},
     "a package file or folder as it is copied"},
    {{"Editor settings, user folders and marker", "GetFileInformationByHandleEx", "file_identity_win.cpp identity_of:22",
      ""},
     "the settings template, fingerprinted as it is opened in its held folder"},
    {{"Renaming the staging folder to the target", "GetFileInformationByHandleEx", "file_identity_win.cpp identity_of:22",
      ""},
     "the staging folder before and after its rename"},
    {{"Confirming the target", "GetFileInformationByHandleEx", "file_identity_win.cpp identity_of:22", ""},
     "the target as a program reaches it"},
    // A file's flush without the device's cache, refused as ReFS or a share refuses it: the full flush is made
    // instead.
    {{"Copying into the staging folder", "NtFlushBuffersFileEx", "durability_win.cpp flush_handle:12", ""},
     "a copied file's"},
    {{"Editor settings, user folders and marker", "NtFlushBuffersFileEx", "durability_win.cpp flush_handle:12", ""},
     "the settings file's"},
    // Best effort or waited out by design.
    {{"Checking the free space", "GetDiskFreeSpaceExW", "held_folder_win.cpp volume_space:261", ""},
     "the free space of the target's volume: a volume that cannot say is let be, as before the check"},
    {{"Checking the free space", "GetVolumePathNameW", "held_folder_win.cpp cluster_bytes_of:242", ""},
     "the root of the target's volume, for its cluster size: unknown, files and folders count in 4 KiB clusters"},
    {{"Checking the free space", "GetDiskFreeSpaceW", "held_folder_win.cpp cluster_bytes_of:247", ""},
     "the same, the cluster size itself"},
    {{"Renaming the staging folder to the target", "SetFileInformationByHandle", "held_folder_win.cpp rename_in:208", ""},
     "access denied at the final rename is retried: a scanner holds the folder"},
    {{"Flushing the target's parent folder", "CreateFileW", "held_folder_win.cpp flush_entries:225", ""},
     "the best-effort flush of the target's parent after the rename: the target is complete"},
    {{"Flushing the target's parent folder", "NtFlushBuffersFileEx", "durability_win.cpp flush_handle:12", ""},
     "the same flush"},
    {{"Flushing the target's parent folder", "FlushFileBuffers", "durability_win.cpp flush_handle:13", ""},
     "the same flush"},
};
const std::map<Place, std::string>& kTolerated = build_config::windows ? kToleratedWindows : kToleratedPosix;

// TAVO_WALK_ON_FAILURE set: the walk goes on after a failure, so that one run lists every place that is not
// right (a new table's rows, say), instead of stopping at the first.
bool walk_on_failure() { return std::getenv("TAVO_WALK_ON_FAILURE") != nullptr; }

// The key of a fault point: the place.
std::string site_key(const fault::Call& call) { return text_of(place_of(call)); }

class FaultWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::write_test_package(dir / L"Paket", payload)) << "the test program does not know the fixture driver DLL digests";
    package = files_below(dir / L"Paket");
    sys::test::skip_pauses(true);  // the final rename's retries without waiting
  }
  void TearDown() override { sys::test::skip_pauses(false); }

  fs::Path exe_dir() const { return fs::absolute_normal_form(dir / L"Paket"); }
  fs::Path source_dir() const { return fs::absolute_normal_form(dir / L"Paket/Originalsoftware"); }
  fs::Path payload_dir() const { return fs::absolute_normal_form(dir / L"Paket/Dateien"); }

  // The message of a failed installation; empty when it completed.
  std::string install(const fs::Path& target) {
    return test::message_raised<std::exception>(
        [&] { install::prepare_installation(exe_dir(), source_dir(), target); });
  }

  // A target that is there is complete and right.
  void expect_complete(const fs::Path& target) {
    const Files installed = files_below(target);
    EXPECT_EQ(installed.count("TAVO-x64-installation.txt"), 1u);
    EXPECT_TRUE(install::is_current_installation(target, payload_dir()));
    EXPECT_EQ(installed.at("App/Bin/tusbshim.dll"), payload.at("tusbshim.dll"));
    EXPECT_EQ(installed.at("Treiber/device_binding.exe"), payload.at("device_binding.exe"));
    EXPECT_EQ(installed.at("Tavo/Samples/teil-0.dat"), package.at("Originalsoftware/Tavo/Samples/teil-0.dat"));
    // The software (its driver DLL and settings replaced), five more files from the payload, the guide, the marker.
    EXPECT_EQ(installed.size(),
              (package.size() - 2 /* manifests */ - 1 /* record */ - 7 /* payload */ - 1 /* guide */) + 5 + 1 + 1);
  }

  // Beside the target only the target and staging folders; the target complete if it is there.
  void expect_promises_kept(const fs::Path& target) {
    EXPECT_EQ(files_below(dir / L"Paket"), package) << "the package changed";
    const std::filesystem::path parent = test::std_path(fs::parent(target));
    if (std::filesystem::exists(parent)) {
      for (const auto& entry : std::filesystem::directory_iterator(parent)) {
        const std::string name = entry.path().filename().u8string();
        EXPECT_TRUE(name == "Ziel" || name.rfind("Ziel.vorbereitung-", 0) == 0) << name;
      }
    }
    if (test::exists(target)) expect_complete(target);
  }

  // Fails each of the calls in turn. `sites` receives the sites of the clean run and `failed` those whose call
  // was failed; `tolerated` the places where a failed call let the run complete.
  long walk(bool persistent, std::set<std::string>& sites, std::set<std::string>& failed, std::set<Place>& tolerated) {
    // The clean run's target lies as deep below an existing folder as the faulted runs' targets.
    test::make_directories(dir / L"Ziele");
    fault::arm({});
    // Every run installs to the same target, which the settings name: the trees compare byte for byte.
    const fs::Path target = dir / L"Ziele/Lauf/Ziel";
    std::filesystem::remove_all(test::std_path(fs::parent(target)));
    EXPECT_EQ(install(target), "");
    const std::vector<fault::Call> clean_run = fault::recorded_call_sites();
    const Files clean_tree = test::entries_below(target);
    expect_complete(target);
    for (const fault::Call& call : clean_run) {
      sites.insert(site_key(call));
      EXPECT_NE(call.step, "") << "a call outside every step: " << site_key(call);
    }
    std::cout << "a clean installation makes " << clean_run.size() << " calls at " << sites.size() << " sites\n";
    const std::vector<test::FaultPoint> points = test::fault_points(clean_run, site_key, persistent);
    for (const auto& [n, error] : points) {
      SCOPED_TRACE((persistent ? "persistent fault at call " : "fault at call ") + std::to_string(n) + " with code " +
                   std::to_string(error));
      std::filesystem::remove_all(test::std_path(fs::parent(target)));
      fault::arm({n, persistent, error});
      const std::string message = install(target);
      const bool fired = fault::fired();
      const fault::Call at = fault::failed_call_site();
      fault::arm({});
      if (!fired) {
        EXPECT_EQ(message, "");
        EXPECT_EQ(n, points.back().call) << "a call that a clean run makes was not met";
        EXPECT_EQ(test::entries_below(target), clean_tree) << "a run without a fault installed another tree";
        return static_cast<long>(points.size()) - 1;
      }
      SCOPED_TRACE("failed: " + text_of(place_of(at)));
      failed.insert(site_key(at));
      if (message.empty()) {
        tolerated.insert(place_of(at));
        EXPECT_EQ(kTolerated.count(place_of(at)), 1u) << "a failed call went unnoticed";
        EXPECT_EQ(test::entries_below(target), clean_tree) << "the run completed despite the fault, with another tree";
      }
      expect_promises_kept(target);
      EXPECT_EQ(install(target), "") << "a clean rerun after the fault";
      EXPECT_EQ(test::entries_below(target), clean_tree) << "the clean rerun installed another tree";
      if (HasFailure() && !walk_on_failure()) return n;
    }
    return 0;
  }

  test::TempDir dir;
  Files payload;
  Files package;
};

TEST_F(FaultWalk, EveryCallFailingOnceOrForGoodKeepsThePromises) {
  std::set<Place> tolerated;
  for (const bool persistent : {false, true}) {
    std::set<std::string> sites;
    std::set<std::string> failed;
    const long points = walk(persistent, sites, failed, tolerated);
    std::cout << (persistent ? "persistent" : "transient") << " faults: " << points << " calls failed in turn, at "
              << failed.size() << " of " << sites.size() << " sites\n";
    if (HasFailure() && !walk_on_failure()) return;
    for (const std::string& site : sites) EXPECT_EQ(failed.count(site), 1u) << "never failed: " << site;
  }
  std::cout << "runs completed despite a fault at:\n";
  for (const Place& place : tolerated) std::cout << "  " << text_of(place) << (kTolerated.count(place) ? "" : "  (not listed)") << '\n';
  for (const auto& [place, why] : kTolerated) {
    EXPECT_EQ(tolerated.count(place), 1u) << "a tolerated fault the walk never met: " << text_of(place) << " (" << why
                                          << ')';
  }
}

TEST_F(FaultWalk, AFailedFlushNeverPublishesTheTarget) {
  // On Windows the full flush (a file's own, where its flush without the device's cache is refused, or the
  // marker's, which flushes the device's cache); natively the marker's fsync and the one syncfs.
  const std::vector<std::string> flushes =
      build_config::windows ? std::vector<std::string>{"FlushFileBuffers"} : std::vector<std::string>{"fsync", "syncfs"};
  for (const std::string& flush : flushes) {
    SCOPED_TRACE(flush);
    const fs::Path target = dir / (L"Ziele-" + wide_from_utf8(flush) + L"/Ziel");
    fault::arm({});
    sys::test::script(flush, {build_config::windows ? 1117 /* ERROR_IO_DEVICE */ : EIO});
    const std::string message = install(target);
    sys::test::clear_hooks();
    EXPECT_EQ(sys::test::count_of(flush), 1);
    EXPECT_NE(message, "");
    EXPECT_FALSE(test::exists(target)) << "published although its files may not be on the disk";
    // No rename at all after the failed flush (files replaced in the staging folder are renamed before it).
    const std::vector<std::string> calls = fault::recorded_calls();
    const auto failed = std::find(calls.begin(), calls.end(), flush);
    ASSERT_NE(failed, calls.end());
    EXPECT_EQ(std::find(failed, calls.end(), build_config::windows ? "SetFileInformationByHandle" : "renameat2"), calls.end());
  }
}

TEST_F(FaultWalk, EveryFlushComesBeforeTheRenameThatPublishes) {
  fault::arm({});
  EXPECT_EQ(install(dir / L"Ziele/Ziel"), "");
  const std::vector<std::string> calls = fault::recorded_calls();
  const std::string flush = build_config::windows ? "FlushFileBuffers" : "syncfs";
  const std::string rename = build_config::windows ? "SetFileInformationByHandle" : "renameat2";
  const auto last = std::find(calls.rbegin(), calls.rend(), rename);
  ASSERT_NE(last, calls.rend());
  const auto publish = std::prev(last.base());
  // After the rename only the parent folder's flush (on Windows a full flush there only where the data flush
  // is missing, right after it).
  for (auto call = publish; call != calls.end(); ++call) {
    if (*call == flush) EXPECT_TRUE(build_config::windows && *std::prev(call) == "NtFlushBuffersFileEx") << "a flush after the rename";
  }
  EXPECT_NE(std::find(publish, calls.end(), build_config::windows ? "NtFlushBuffersFileEx" : "fsync"), calls.end())
      << "the parent folder is not flushed after the rename";
  // Natively one syncfs covers the staging tree. On Windows each file's data is flushed on its own handle as it
  // is written (where ntdll lacks that flush, as Wine's does, a FlushFileBuffers right after it stands in), and
  // the marker's FlushFileBuffers, the one full flush, flushes the storage's cache for all of them.
  long full_flushes = 0;
  auto last_full = calls.end();
  for (auto call = calls.begin(); call != publish; ++call) {
    if (*call == flush && (call == calls.begin() || *std::prev(call) != "NtFlushBuffersFileEx")) {
      ++full_flushes;
      last_full = call;
    }
  }
  EXPECT_EQ(full_flushes, 1);
  ASSERT_NE(last_full, calls.end());
  if (build_config::windows) {
    // Every file but the marker, and the settings file once more for its rewrite.
    EXPECT_EQ(std::count(calls.begin(), publish, "NtFlushBuffersFileEx"),
              static_cast<long>(files_below(dir / L"Ziele/Ziel").size() - 1 + 1));
  }
  // Nothing is written after the full flush.
  for (const char* writes : {"openat", "CreateFileW", "CreateDirectoryW", "WriteFile", "write", "pwrite", "mkdirat",
                             "copy_file_range", "NtFlushBuffersFileEx"}) {
    EXPECT_EQ(std::find(last_full, publish, writes), publish) << writes << " after the full flush";
  }
}

}  // namespace
}  // namespace tavo
