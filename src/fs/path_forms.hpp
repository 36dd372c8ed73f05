#pragma once

#include <string>
#include <system_error>

#include "fs/path.hpp"

namespace tavo::fs {

// The folder that holds the running program file. Raises Error "Executable path unavailable".
[[nodiscard]] Path executable_directory();

// The path made absolute against the current directory (empty stays empty). Raises FileSystemError "absolute".
[[nodiscard]] Path absolute(const Path& path);

// absolute(), then lexically_normal(). Raises FileSystemError "absolute".
[[nodiscard]] Path absolute_normal_form(const Path& path);

// The form in which trees are walked and files are read: on Windows the extended-length form of the
// absolute normal form; on POSIX the absolute normal form itself. Raises FileSystemError "absolute".
[[nodiscard]] Path long_path_form(const Path& path);

// The form of `path` for the calls that take no long-path form and at most `limit` - 1 characters: a program's
// name for CreateProcessW or ShellExecuteExW, a child's current directory. The path itself when it is short
// enough; else, on Windows, its 8.3 short name when the volume keeps short names and that one is short enough;
// else the path itself, which the call then refuses like any program that cannot be started.
[[nodiscard]] Path launch_form(const Path& path, std::size_t limit);

// The text by which a file call reaches `path`: its long-path form, so that no call meets the MAX_PATH limit on a
// Windows without the LongPathsEnabled policy. An empty path stays empty (it names nothing either way).
// Raises FileSystemError "absolute".
[[nodiscard]] std::wstring system_path_text(const Path& path);

// A path as far as it exists, by the 8.3 short names that its volume keeps: `existing` is the nearest entry on
// the absolute normal form of `path` that exists (the path itself when it does; empty when not even its root
// does), `short_existing` that entry by its short path name (GetShortPathNameW, without a long-path prefix),
// `rest` the text below it as given, separator first. Both name the same entry. Where the volume keeps no short
// names (ReFS, 8.3 names turned off), natively, or when the short name cannot be had (`error` then says why),
// `short_existing` is `existing`. Raises FileSystemError "absolute" or "exists".
struct ShortNameForm {
  Path existing;
  Path short_existing;
  std::wstring rest;
  std::error_code error;

  // The whole path with its existing part by short names.
  [[nodiscard]] Path path() const { return Path(short_existing.text() + rest); }
};
[[nodiscard]] ShortNameForm short_name_form(const Path& path);

// The lengths below which the calls that start a program take its name (CreateProcessW, ShellExecuteExW:
// fewer than MAX_PATH characters) and its current directory (MAX_PATH - 1, room for the final backslash).
// Natively there are none.
inline constexpr std::size_t kProgramPathLimit = build_config::windows ? 260 : static_cast<std::size_t>(-1);
inline constexpr std::size_t kCurrentFolderLimit = build_config::windows ? 259 : static_cast<std::size_t>(-1);

namespace detail {
// The short path name of the existing `path` (the path itself where there is none, and natively); `error` says
// why it cannot be had.
Path short_path_name(const Path& path, std::error_code& error);
}  // namespace detail

}  // namespace tavo::fs
