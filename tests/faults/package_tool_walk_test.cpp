// A fault at every call of the package tool: `manifest`, `check` and (natively) `release` each run once for
// every call that touches the file system (each site's first and last under Wine and the sanitizer: fault_points.hpp),
// with that call failing once or from then on. After each run: the package is as it was (a manifest is either
// the old one or the complete new one), nothing of the tool's own is left behind, an archive is either absent or
// holds the package, and a run that met a fault did not report success.
#include <gtest/gtest.h>

#include <cctype>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/utf8.hpp"
#include "driver_fixtures.hpp"
#include "fault_points.hpp"
#include "fs/path_forms.hpp"
#include "package/package_tool.hpp"
#include "package_files.hpp"
#include "support/test_support.hpp"
#include "sys/door_control.hpp"
#include "tavo/build_config.hpp"
#include "zip_entries.hpp"

namespace tavo {
namespace {

using test::Files;
using test::files_below;

// A place of the tool: the call, the site that made it ("<file> <function>:<line>"), and for a close, where what
// it closes was opened ("" for every other call).
using Place = std::tuple<std::string, std::string, std::string>;

Place place_of(const fault::Call& call) { return {call.name, call.place + ':' + std::to_string(call.line), call.opened}; }
std::string text_of(const Place& place) {
  const auto& [call, site, opened] = place;
  return "{\"" + call + "\", \"" + site + "\", \"" + opened + "\"}";
}

// The places where a failed call lets a run still succeed, each with why that is right. A call that fails
// anywhere else without failing the run is a fault the tool swallowed.
const std::map<Place, std::string> kToleratedPosix = {
    {{"close", "handles_posix.hpp close_owned:11", "input_file_posix.cpp open_at:50"},
     "a listed file, only read for its digest"},
    {{"close", "handles_posix.hpp close_owned:11", "input_file_posix.cpp open:39"},
     "a manifest, the record, the guide or a program, only read"},
    {{"close", "handles_posix.hpp close_owned:11", "folder_walk_posix.hpp open_folder_fd:59"},
     "a held folder of the package: a folder has no data to lose"},
    {{"close", "handles_posix.hpp close_owned:11", "held_folder_posix.cpp open:29"}, "the same, the package's own folder"},
    {{"close", "handles_posix.hpp close_owned:11", "containment_posix.cpp search_on_disk:50"},
     "a folder on the way to the archive's folder, only looked at for whether it lies in the package"},
    {{"close", "handles_posix.hpp close_owned:11", "containment_posix.cpp search_on_disk:55"}, "the same"},
    {{"closedir", "handles_posix.hpp close_owned_listing:12", "folder_walk_posix.hpp open_folder_fd:59"},
     "the end of a listing that was read: the listing and its descriptor are released either way"},
};
const std::map<Place, std::string> kToleratedWindows = {
    {{"CloseHandle", "handles_win.hpp close_owned:13", "input_file_win.cpp open:26"},
     "a manifest, the record, the guide, a program or a listed file, only read"},
    {{"CloseHandle", "handles_win.hpp close_owned:13", "file_copy_win.cpp open_source:18"},
     "a file read for the archive"},
    {{"CloseHandle", "handles_win.hpp close_owned:13", "held_folder_win.cpp try_open_held:46"},
     "a held folder of the package: a folder has no data to lose"},
    {{"CloseHandle", "handles_win.hpp close_owned:13", "temporary_file_win.cpp replace_file:40"},
     "the new manifest or record, written and flushed (FlushFileBuffers) before its close: the close has nothing "
     "left to lose"},
    {{"FindClose", "handles_win.hpp close_owned_listing:14", "folder_walk_win.hpp open_listing:41"},
     "the end of a listing that was read"},
    {{"CloseHandle", "handles_win.hpp close_owned:13", "link_check_win.cpp operator():55"},
     "a folder opened for its listing while a tree was looked at for links: a folder has no data to lose"},
    {{"GetFileInformationByHandleEx", "file_identity_win.cpp identity_of:22", ""},
     "the 128-bit file id of a file opened in a held folder (fingerprinted as it is opened) or of a program whose "
     "size the check reads for its signature: refused, the 64-bit index is read instead, as on a file system that "
     "has no 128-bit ids"},
    {{"MoveFileExW", "temporary_file_win.cpp move_into_place:25", ""},
     "access denied at the rename of the new manifest into place is waited out"},
};
const std::map<Place, std::string>& kTolerated = build_config::windows ? kToleratedWindows : kToleratedPosix;
// The removals of the tool's own temporary file after a failure: a leftover "<manifest>.tmp-<pid>" or archive
// part is then allowed, as after a fault that lasts, which fails the removal too.
const std::set<std::string> kRemovals = {"unlink", "unlinkat", "DeleteFileW"};

// The key of a fault point: its place.
std::string site_key(const fault::Call& call) { return text_of(place_of(call)); }

struct ToolRun {
  int status;
  std::string out;
};

class PackageToolWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto original = verify::test::original_driver_dll_bytes();
    const auto patched = verify::test::patched_driver_dll_bytes();
    ASSERT_TRUE(original && patched);
    Files software = {{"App/Bin/Tavo.exe", "MZ editor"}, {"App/Bin/TavoDrv.dll", *original},
                      {"Tavo/Liesmich.txt", "TAVO 1.1\n"}, {"Presets/Werk/Bass.tvp", "bass"}};
    for (int i = 0; software.size() < 100; ++i) software["Tavo/Samples/teil-" + std::to_string(i) + ".dat"] = "x";
    const Files payload = test::payload_files(*patched);
    test::write_files_with_manifest(dir / L"Paket/Originalsoftware", software);
    test::write_files_with_manifest(dir / L"Paket/Dateien", payload);
    test::write_file(dir / L"Paket/Anleitung.txt", "Anleitung\r\n");
    test::write_package_record(dir / L"Paket");
    sys::test::skip_pauses(true);  // the retries of a held rename without waiting
  }

  void TearDown() override {
    fault::arm({});
    sys::test::skip_pauses(false);
  }

  fs::Path root() const { return fs::absolute_normal_form(dir / L"Paket"); }

  ToolRun run(const std::vector<std::wstring>& arguments) {
    std::ostringstream out, err;
    const int status = package::run_package_tool(arguments, {out, err, false});
    return {status, out.str() + err.str()};
  }

  // Whether the fault of the run just made also failed the removal of a temporary file.
  bool removal_failed(const std::string& failed) const { return persistent_ || kRemovals.count(failed) > 0; }

  // Runs `arguments` once clean and then with each of its calls failing in turn (fault_points), once and for
  // good; a site is the call, its caller's file, function and line.
  // `check(run, failed call)` after each; `reset` puts back what a run may change. Every site of the clean run
  // meets its fault. Returns the kinds of call that were failed.
  template <typename Reset, typename Check>
  std::set<std::string> walk(const std::vector<std::wstring>& arguments, Reset reset, Check check) {
    std::set<std::string> kinds;
    reset();
    fault::arm({});
    const ToolRun clean = run(arguments);
    EXPECT_EQ(clean.status, 0) << clean.out;
    const std::vector<fault::Call> calls = fault::recorded_call_sites();
    check(clean, std::string());
    std::set<std::string> sites;
    for (const fault::Call& call : calls) sites.insert(site_key(call));
    for (const bool persistent : {false, true}) {
      std::set<std::string> failed;
      for (const auto& [n, error] : test::fault_points(calls, site_key, persistent)) {
        SCOPED_TRACE((persistent ? "persistent fault at call " : "fault at call ") + std::to_string(n) + " with code " +
                     std::to_string(error));
        reset();
        persistent_ = persistent;
        fault::arm({n, persistent, error});
        const ToolRun faulted = run(arguments);
        const bool fired = fault::fired();
        const fault::Call at = fault::failed_call_site();
        fault::arm({});
        if (fired) {
          kinds.insert(at.name);
          failed.insert(site_key(at));
        }
        EXPECT_TRUE(faulted.status == 0 || faulted.status == 1) << faulted.out;
        if (fired && faulted.status == 0) {
          EXPECT_EQ(kTolerated.count(place_of(at)), 1u)
              << "a failed call went unnoticed: " << text_of(place_of(at)) << ": " << faulted.out;
        }
        check(faulted, fired ? at.name : std::string());
        persistent_ = false;
      }
      for (const std::string& site : sites) EXPECT_EQ(failed.count(site), 1u) << "never failed: " << site;
    }
    return kinds;
  }

  test::TempDir dir;
  bool persistent_ = false;
};

TEST_F(PackageToolWalk, ManifestIsOldOrCompleteAndNoTemporaryFileIsLeft) {
  const fs::Path software = fs::join(root(), L"Originalsoftware");
  const fs::Path payload = fs::join(root(), L"Dateien");
  const Files before = files_below(software);
  // The manifest's run writes the package's record anew too: with the same manifest, the same record.
  const Files payload_before = files_below(payload);
  const std::string old_manifest = before.at("SHA256SUMS.txt");
  // The new manifest lists the same files in the tool's own order: the fixture's map order is byte order too.
  const std::string new_manifest = old_manifest;
  // Each run starts from the same folder: the old manifest, and no temporary file that an earlier run left.
  const auto reset = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(test::std_path(software))) {
      if (entry.path().filename().u8string().rfind("SHA256SUMS.txt.tmp-", 0) == 0) std::filesystem::remove(entry);
    }
    test::write_file(fs::join(software, L"SHA256SUMS.txt"), "alt\n");
  };
  const std::set<std::string> kinds = walk({L"manifest", software.text()}, reset, [&](const ToolRun& r, const std::string& failed) {
    Files now = files_below(software);
    const std::string manifest = now["SHA256SUMS.txt"];
    EXPECT_TRUE(manifest == "alt\n" || manifest == new_manifest) << manifest;
    if (r.status == 0) EXPECT_EQ(manifest, new_manifest);
    for (auto it = now.begin(); it != now.end();) {
      const bool temporary = it->first.rfind("SHA256SUMS.txt.tmp-", 0) == 0;
      if (temporary) EXPECT_TRUE(removal_failed(failed)) << "temporary file left after a failed " << failed;
      it = temporary ? now.erase(it) : std::next(it);
    }
    now["SHA256SUMS.txt"] = old_manifest;
    EXPECT_EQ(now, before) << "the tool changed the software";
    Files payload_now = files_below(payload);
    for (auto it = payload_now.begin(); it != payload_now.end();) {
      const bool temporary = it->first.rfind("Signatur.txt.tmp-", 0) == 0;
      if (temporary) EXPECT_TRUE(removal_failed(failed)) << "temporary record left after a failed " << failed;
      it = temporary ? payload_now.erase(it) : std::next(it);
    }
    EXPECT_EQ(payload_now, payload_before) << "the record is not the old one or the complete new one";
  });
  EXPECT_TRUE(kinds.count(build_config::windows ? "MoveFileExW" : "rename")) << "the rename into place was never failed";
}

TEST_F(PackageToolWalk, CheckNeverWritesAndNeverAcceptsAfterAFault) {
  const Files before = files_below(root());
  const std::set<std::string> kinds = walk({L"check", root().text()}, [] {}, [&](const ToolRun&, const std::string&) {
    EXPECT_EQ(files_below(root()), before) << "the check changed the package";
  });
  EXPECT_TRUE(kinds.count(build_config::windows ? "ReadFile" : "read"));
}

// The names of the files that differ between two sets, for a failure's message (the files themselves are long).
std::string differing_names(const Files& got, const Files& expected) {
  std::string names;
  for (const auto& [name, bytes] : got) {
    const auto other = expected.find(name);
    if (other == expected.end()) names += " +" + name;
    else if (other->second != bytes) names += " ~" + name;
  }
  for (const auto& entry : expected) {
    if (!got.count(entry.first)) names += " -" + entry.first;
  }
  return names;
}

TEST_F(PackageToolWalk, ReleaseWritesTheWholeArchiveOrNone) {
  if constexpr (build_config::windows) {
    GTEST_SKIP() << "the release archive is made by the Linux build only";
  } else {
    const fs::Path archive = dir / L"Ausgabe/TAVO-Setup-Paket.zip";
    test::make_directories(fs::parent(archive));
    test::write_file(dir / L"Paket/TAVO-Setup.exe", test::windows_program("setup", true));
    test::write_package_record(dir / L"Paket");
    const Files package = files_below(root());
    const auto reset = [&] {
      std::filesystem::remove_all(test::std_path(fs::parent(archive)));
      test::make_directories(fs::parent(archive));
    };
    walk({L"release", root().text(), archive.text()}, reset, [&](const ToolRun& r, const std::string& failed) {
      EXPECT_EQ(files_below(root()), package) << "the release changed the package";
      const Files written = files_below(fs::parent(archive));
      for (const auto& [name, bytes] : written) {
        if (name == "TAVO-Setup-Paket.zip.sha256") {
          // Written after the archive is in place, naming it: never beside another archive or none.
          ASSERT_EQ(written.count("TAVO-Setup-Paket.zip"), 1u) << "a digest file without its archive after " << failed;
          EXPECT_EQ(bytes, verify::test::reference_sha256(written.at("TAVO-Setup-Paket.zip")) + "  TAVO-Setup-Paket.zip\n");
        } else if (name == "TAVO-Setup-Paket.zip.winget.yaml") {
          // Written last, naming the archive's digest: never beside another archive or none.
          ASSERT_EQ(written.count("TAVO-Setup-Paket.zip"), 1u) << "a catalogue entry without its archive after " << failed;
          const std::string digest = verify::test::reference_sha256(written.at("TAVO-Setup-Paket.zip"));
          std::string upper = digest;
          for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          EXPECT_NE(bytes.find("  InstallerSha256: " + upper + "\n"), std::string::npos) << failed;
        } else if (name == "TAVO-Setup-Paket.zip") {
          // Read back whole, every entry's checksum included: an archive is the package or is not there.
          const std::optional<Files> entries = test::zip_entries(bytes);
          ASSERT_TRUE(entries) << "an archive that cannot be read after a fault at " << failed;
          EXPECT_TRUE(*entries == package) << "an archive that is not the package after a fault at " << failed << ":"
                                           << differing_names(*entries, package);
        } else {
          EXPECT_TRUE(removal_failed(failed)) << name << " left after a failed " << failed;
        }
      }
      if (r.status == 0) EXPECT_EQ(written.count("TAVO-Setup-Paket.zip"), 1u);
      if (r.status == 0) EXPECT_EQ(written.count("TAVO-Setup-Paket.zip.sha256"), 1u);
      if (r.status == 0) EXPECT_EQ(written.count("TAVO-Setup-Paket.zip.winget.yaml"), 1u);
    });
  }
}

}  // namespace
}  // namespace tavo
