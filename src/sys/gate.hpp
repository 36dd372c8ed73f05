#pragma once
// The gate that every call through the door passes. In the shipped program it is nothing at all; in the test
// build it counts the call, runs a test's hook planned just before it, and says whether the fault switch
// makes it fail (the platform's last error, errno or GetLastError, then holds the planned code).

#include <cstdint>

namespace tavo::sys {

// What a call acts on, for a fault aimed at a place (TAVO_DOOR fail=<call>@<path>): an open file or folder (a
// descriptor or a HANDLE), a path, or a path relative to an open folder. Looked at only while such a fault is
// aimed; the shipped program passes it to nothing.
struct Target {
  bool has_handle = false;
  std::intptr_t handle = 0;
  const char* path = nullptr;
  const wchar_t* wide_path = nullptr;

  static constexpr Target open(std::intptr_t handle) noexcept { return Target{true, handle, nullptr, nullptr}; }
  static constexpr Target named(const char* path) noexcept { return Target{false, 0, path, nullptr}; }
  static constexpr Target named(const wchar_t* path) noexcept { return Target{false, 0, nullptr, path}; }
  static constexpr Target at(std::intptr_t folder, const char* path) noexcept {
    return Target{true, folder, path, nullptr};
  }
};

#if defined(TAVO_TEST_BUILD)
// Where in the program a call through the door was made: each door function takes it as a defaulted last
// argument, filled in at the caller's line, so that a test tells the close of a copy from the close of a file
// that was only read.
struct Site {
  const char* file;
  const char* function;
  int line;
  static constexpr Site here(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
                             int line = __builtin_LINE()) noexcept {
    return Site{file, function, line};
  }
};

bool refused(const char* call, const Site& site = Site::here()) noexcept;
// The same for a call that acts on one or two places (a rename's two names, a copy's two files).
bool refused(const char* call, const Site& site, const Target& first, const Target& second = Target{}) noexcept;
// A close is known by the open it ends: the door keeps where each handle or descriptor was opened (a listing
// made of an open folder's descriptor, where that was), and a close passes the gate with that place. A
// listing's close (`listing`) names no file or folder that a fault could be aimed at.
void note_open(std::intptr_t handle, const Site& site) noexcept;
void note_open_as(std::intptr_t handle, std::intptr_t from) noexcept;
bool refused_close(const char* call, const Site& site, std::intptr_t handle, bool listing = false) noexcept;
// Keeps the flags a call was given, for a test to look at (the final rename's).
void note_flags(const char* call, unsigned long flags) noexcept;
// Keeps the texts a call was given (the elevated launch's program and folder), for a test to look at.
void note_texts(const char* call, const wchar_t* first, const wchar_t* second) noexcept;
// Counts a pause of the program (the final rename's retries); true when a test runs without waiting.
bool pause_skipped(unsigned milliseconds) noexcept;
// Whether a test wants notes (TAVO_DOOR note=<file>), and one line into that file (what a call was given).
bool notes_wanted() noexcept;
void note(const char* line) noexcept;
// While a test skips the pauses, the program's clock is theirs: `milliseconds` receives the sum of the pauses
// skipped so far, and the result is true.
bool clock_skipped(std::uint64_t& milliseconds) noexcept;
#else
struct Site {
  static constexpr Site here() noexcept { return Site{}; }
};
inline constexpr bool refused(const char*, const Site& = Site{}) noexcept { return false; }
inline constexpr bool refused(const char*, const Site&, const Target&, const Target& = Target{}) noexcept {
  return false;
}
inline constexpr void note_open(std::intptr_t, const Site&) noexcept {}
inline constexpr void note_open_as(std::intptr_t, std::intptr_t) noexcept {}
inline constexpr bool refused_close(const char*, const Site&, std::intptr_t, bool = false) noexcept { return false; }
inline constexpr void note_flags(const char*, unsigned long) noexcept {}
inline constexpr void note_texts(const char*, const wchar_t*, const wchar_t*) noexcept {}
inline constexpr bool pause_skipped(unsigned) noexcept { return false; }
inline constexpr bool notes_wanted() noexcept { return false; }
inline constexpr void note(const char*) noexcept {}
inline constexpr bool clock_skipped(std::uint64_t&) noexcept { return false; }
#endif

}  // namespace tavo::sys
