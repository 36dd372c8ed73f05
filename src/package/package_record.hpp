#pragma once
// The package's record in the package tool: written with the manifests, compared by `check` with the files it
// names, and, when the vendor signed it, its signature verified with the key it names.

#include <map>
#include <optional>
#include <string>

#include "fs/path.hpp"
#include "package/problems.hpp"

namespace tavo::package {

// After the manifest of `folder` was made: when the folder is one of a package's two ("Originalsoftware" or
// "Dateien", with "Dateien" beside it), writes the package's record anew from the files there now, unsigned.
// Returns the record's path, and whether the record it replaced was signed.
struct WrittenRecord {
  fs::Path path;
  bool signature_dropped = false;
};
[[nodiscard]] std::optional<WrittenRecord> record_package_after_manifest(const fs::Path& folder);

// The record of the package at `root` as it is; nothing when there is none. One that cannot be read raises
// FileSystemError "read": taken as missing, it would be written anew or reported missing for a reason that is not
// the package's.
[[nodiscard]] std::optional<std::string> read_record(const fs::Path& root);

// The unsigned record of the package at `root` as its files are now (those of the four that are there).
[[nodiscard]] std::string package_record_now(const fs::Path& root);

// Compares the record with the files it names and verifies its signature where it has one; each finding is a
// problem with what to do, a good signature a note naming its key id. The record's digests go into `digests`
// (by place), so that a release archives the very bytes that it names.
void check_package_record(const fs::Path& root, ProblemList& problems, std::map<std::wstring, std::string>& digests);

}  // namespace tavo::package
