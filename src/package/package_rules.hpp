#pragma once
// What a package needs beyond the setup's own checks so that every customer gets what the vendor checked:
// names Windows can hold and tell apart, only listed files in the original software, only the seven payload
// files, 64-bit Windows programs. Each problem names its entry.

#include <map>
#include <string>
#include <vector>

#include "fs/path.hpp"
#include "fs/tree_listing.hpp"
#include "package/problems.hpp"
#include "package/program_header.hpp"

namespace tavo::package {

// What an entry at the root of a package folder is. A package root holds the setup program, the user guide,
// the original software and the payload. Left in it by the vendor's own test runs of the setup, and left out
// of a release with their contents: the result file and staging folders ("<name>.vorbereitung-<pid>"), which
// the setup writes beside itself or beside a target in the folder. Anything else does not belong there.
enum class RootEntry { package_part, result_file, staging_folder, stray };
RootEntry root_entry_kind(const fs::TreeEntry& entry);

// Every entry below the listed folder (paths relative to it): links and entries that are neither file nor
// folder, names Windows cannot hold, and names that Windows cannot tell apart from an earlier one (the
// contents of such a folder are not reported again). `prefix` goes before each path in the problems.
void check_windows_names(const std::vector<fs::TreeEntry>& entries, const std::string& prefix, ProblemList& problems);

// The file's headers say it is a 64-bit Windows program of `kind` for x64; else a problem of `label`. One that
// customers' Windows shows with its publisher and that is not signed is noted (program_signature.hpp).
void check_program(const fs::Path& file, const std::string& label, ProgramKind kind, ProblemList& problems);

// The payload's .exe files (those present among the seven names) are 64-bit Windows programs.
void check_payload_programs(const fs::Path& payload_dir, const std::string& prefix, ProblemList& problems);

// Advises, once, making the manifest of `folder` again: what it lists changed after it was made. Whether the
// change was meant only the vendor knows, so it is advice, not the way to pass.
void advise_manifest_again(const fs::Path& folder, bool payload, ProblemList& problems);

// The entries of a package as a release takes them.
struct PackageEntries {
  std::vector<fs::TreeEntry> archived;  // what a release archives
  std::map<std::wstring, std::string> digests;  // by entry path: the digest its manifest line gives
};

// The whole package below `root` as it would be released: entries at the root other than the package's four,
// each a problem (left-out ones a note), and then, below the package's own entries: the names, the files under
// the original software that its manifest does not list and lines listing one file twice, entries of the payload
// other than the seven files, the settings template's encoding (template_check.hpp), and the programs (the setup
// program at the root a windowed one).
PackageEntries check_package_rules(const fs::Path& root, ProblemList& problems);

}  // namespace tavo::package
