// A fingerprint on Windows: the times, the size and the attributes come from one query of the handle; a file
// system that does not answer that class gives the same fingerprint by the two queries that it does answer, and
// any other failure of the query is the fingerprint's error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/file_identity_win.hpp"
#include "fs/path_forms.hpp"
#include "support/test_support.hpp"
#include "sys/door_control.hpp"
#include "sys/handles_win.hpp"

namespace tavo::fs {
namespace {

constexpr char kOneQuery[] = "NtQueryInformationFile";
constexpr char kQuery[] = "GetFileInformationByHandleEx";

TEST(Fingerprint, AFileSystemWithoutTheOneQueryGivesTheSameFingerprintAndOtherFailuresAreErrors) {
  struct Case {
    const char* name;
    int answer;       // the one query's failure
    int error;        // the fingerprint's: 0 for none
    long queries;     // GetFileInformationByHandleEx: the id, and the times and the size where the class failed
  };
  const std::vector<Case> cases = {
      {"answered", 0, 0, 1},
      {"an unknown class (STATUS_INVALID_INFO_CLASS)", ERROR_INVALID_PARAMETER, 0, 3},
      {"a request the file system does not serve", ERROR_INVALID_FUNCTION, 0, 3},
      {"not supported", ERROR_NOT_SUPPORTED, 0, 3},
      {"a system without the routine", ERROR_PROC_NOT_FOUND, 0, 3},
      {"access denied", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, 1},
  };
  test::TempDir dir;
  const Path file = dir / L"Datei.bin";
  test::write_file(file, std::string(1234, 'x'));
  const win::UniqueFileHandle handle(::CreateFileW(long_path_form(file).text().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                   nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(handle);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fault::arm({});
    if (c.answer != 0) sys::test::script(kOneQuery, {c.answer});
    Fingerprint fingerprint;
    DWORD attributes = 0;
    const std::error_code error = fingerprint_and_attributes(handle.get(), fingerprint, attributes);
    sys::test::clear_hooks();
    EXPECT_EQ(error.value(), c.error);
    EXPECT_EQ(sys::test::count_of(kOneQuery), 1);
    EXPECT_EQ(sys::test::count_of(kQuery), c.queries);
    if (c.error != 0) continue;
    Fingerprint by_path;
    const win::UniqueFileHandle again(::CreateFileW(long_path_form(file).text().c_str(), GENERIC_READ,
                                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_EQ(fingerprint_of(reinterpret_cast<std::intptr_t>(again.get()), by_path), std::error_code());
    EXPECT_EQ(fingerprint, by_path);
    EXPECT_EQ(fingerprint.size, 1234u);
    EXPECT_NE(fingerprint.modified, 0);
    EXPECT_NE(fingerprint.changed, 0);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(attributes, 0u);
  }
}

}  // namespace
}  // namespace tavo::fs
