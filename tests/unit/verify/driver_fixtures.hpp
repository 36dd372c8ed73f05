#pragma once

#include <optional>
#include <string>

namespace tavo::verify::test {

// The bytes of the fixture driver DLLs, when the test program knows their digests (it links
// tavo_driver_digests_fixture); nothing otherwise, and the test that needs them fails.
std::optional<std::string> original_driver_dll_bytes();
std::optional<std::string> patched_driver_dll_bytes();

inline constexpr const char* kFixtureDigestsMissing =
    "this test program's known driver DLL digests are not those of tests/fixtures/driver";

}  // namespace tavo::verify::test
