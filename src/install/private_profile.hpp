#pragma once
// The private-profile writer of both builds: the same bytes on Windows and natively, with no MAX_PATH limit and
// one way of reading a byte-order mark.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fs/held_folder.hpp"
#include "fs/path.hpp"

namespace tavo::install {

// Sets `key` to `value` in `section` of the INI file `file`; every other line of the file stays, and so does its
// encoding. A missing file is created. Returns the system's error when the file cannot be opened or written (a
// read-only file included), and invalid_argument when the entry cannot be written (see below).
[[nodiscard]] std::error_code write_private_profile_string(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                                  const fs::Path& file);

struct ProfileEntry {
  std::wstring section;
  std::wstring key;
  std::wstring value;
};

// Sets each of `entries` in turn in the existing INI file `name` of the held `folder`, opened relative to it and
// never through a link, with one reading and one writing of the file; on Windows its data is flushed on the
// same handle (without the device's cache). The errors are write_private_profile_string's; with
// invalid_argument `refused` receives the index of the first entry that cannot be written, and the file is
// left as it was.
[[nodiscard]] std::error_code write_private_profile_strings(const fs::HeldFolder& folder, std::wstring_view name,
                                                            const std::vector<ProfileEntry>& entries,
                                                            std::size_t& refused);

// The file's new bytes for the same change, made of its old `bytes`; nothing when the entry cannot be written
// (a line break, a "]" in the section, an "=" in the key, characters its encoding cannot hold exactly).
std::optional<std::string> with_private_profile_string(std::string_view bytes, std::wstring_view section,
                                                       std::wstring_view key, std::wstring_view value);

}  // namespace tavo::install

namespace tavo::install::detail {

// The file's new bytes with every entry set, or nothing, `refused` then naming the first entry that cannot be.
std::optional<std::string> with_private_profile_strings(std::string_view bytes, const std::vector<ProfileEntry>& entries,
                                                        std::size_t& refused);

}  // namespace tavo::install::detail
