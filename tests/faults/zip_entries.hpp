#pragma once
// What a zip archive holds, read back through libzip: the release walk compares each archive that a faulted run
// left with the package itself, not only by its size (the entries' times make two archives' bytes differ).

#include <optional>
#include <string>

#include "package_files.hpp"

namespace tavo::test {

// The files of the archive `bytes` (folder entries left out), or nothing when libzip cannot open it or one of its
// entries cannot be read whole.
std::optional<Files> zip_entries(const std::string& bytes);

}  // namespace tavo::test
