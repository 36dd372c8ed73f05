// What one more listed file costs a whole installation in system calls, counted at the door: the setup's cost
// per file at tens of thousands of files is set by it.

#include <gtest/gtest.h>

#include "fs/path_forms.hpp"
#include "install/transaction.hpp"
#include "package_files.hpp"
#include "support/test_support.hpp"
#include "sys/door_control.hpp"
#include "tavo/build_config.hpp"
#include "users_windows.hpp"

namespace tavo::test {
namespace {

struct Installation {
  long calls = -1;          // counted at the door
  std::size_t files = 0;    // installed
};

// A whole installation of a package with `software_count` listed software files.
Installation install_counted(std::size_t software_count) {
  TempDir dir;
  Files payload;
  if (!write_test_package(dir / L"Paket", payload, software_count)) return {};
  make_directories(dir / L"Ziele");
  const UsersWindows windows;
  sys::test::skip_pauses(true);
  fault::arm({});
  install::prepare_installation(fs::absolute_normal_form(dir / L"Paket"),
                                fs::absolute_normal_form(dir / L"Paket/Originalsoftware"),
                                fs::absolute_normal_form(dir / L"Ziele/Tavo"));
  const long calls = fault::calls();
  sys::test::skip_pauses(false);
  return {calls, files_below(dir / L"Ziele/Tavo").size()};
}

TEST(CallsPerFile, AListedFileCostsAtMostItsBoundOfCalls) {
  // Hashed, its folder checked, copied, compared with the hash's fingerprint and flushed: natively one open of
  // the package's file and one of the copy, a status of each, the copy, the mode, the reads and the closes.
  // Windows (as a user's has it: UsersWindows) asks for the same in one call more: a fingerprint is two queries
  // of a handle (the id; times, size and attributes together), taken at the hash and again before the copy,
  // and the times once more after it. The link check and the copy take each entry's attributes from the
  // listing, which comes from the folder's handle in batches. 15 a file, and a share of what each folder and
  // each batch of some 680 names costs.
  const double most = 16.0;
  const Installation small = install_counted(100);
  if (small.calls < 0) FAIL() << "the build was configured without the fixture driver DLL digests";
  const Installation large = install_counted(700);
  ASSERT_EQ(large.files - small.files, 600u) << "every listed file installed";
  const double per_file = static_cast<double>(large.calls - small.calls) / 600.0;
  std::printf("calls per listed file: %.2f\n", per_file);
  EXPECT_LE(per_file, most);
  EXPECT_GT(per_file, 4.0) << "the door counted the calls of the files";
}

}  // namespace
}  // namespace tavo::test
