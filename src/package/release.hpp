#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fs/path.hpp"
#include "package/problems.hpp"
#include "package/progress.hpp"

namespace tavo::package {

class SigningKey;

struct Released {
  std::size_t files = 0;  // archived
  std::string sha256;     // of the archive, as written beside it into "<archive>.sha256"
  std::string key_id;     // of the key that signed the package first; empty without one
};

// Checks the package in `root` (check_package, whose notes say what a release leaves out) and, beyond that,
// that the setup program is at its root and every name has a UTF-8 form. Only when no problem turned up,
// writes the package into the zip archive `archive` (write_zip_archive). Returns how many files were archived;
// nothing with problems, and then nothing is written. Raises PackageError when the archive would lie
// inside the package.
// With `key`, the package's record is signed after the check (as sign_package does) and archived signed.
Released release_package(const fs::Path& root, const fs::Path& archive, const SigningKey* key, Progress& progress,
                         ProblemList& problems);

// The file beside the archive that names its SHA-256 for the vendor's download page ("<archive>.sha256", one
// line "<sha256>  <archive's name>", as sha256sum reads it).
[[nodiscard]] fs::Path digest_file_of(const fs::Path& archive);

// Checks the package as release does and, when nothing is wrong, signs its record with the private key in
// `key_file`: the record is written anew with the key and the signature. Returns the key id; nothing with
// problems, and then nothing is written.
[[nodiscard]] std::string sign_package(const fs::Path& root, const fs::Path& key_file, Progress& progress,
                                       ProblemList& problems);

}  // namespace tavo::package
