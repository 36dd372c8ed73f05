#pragma once
// Which programs hold the files of a folder open (a scanner, the indexer, a sync engine), as far as the system
// can tell: for the user who waits for them.

#include <cstddef>
#include <string>
#include <vector>

#include "fs/held_folder.hpp"
#include "fs/path.hpp"

namespace tavo::fs {

// How many files are asked about, and how they are handed to the system.
struct HolderQuery {
  // More files than this are not worth asking about: the programs that hold a freshly filled folder hold many
  // of its files, and each file asked about costs the system a look at every process.
  std::size_t most_files = 1000;
  // The Restart Manager takes files only (no folder), and writes each registration to the registry: the files
  // go in groups, each at most this many files and this many UTF-16 characters of names, far below the size of
  // one registry value (1 MB in the standard format).
  std::size_t files_per_registration = 100;
  std::size_t characters_per_registration = 128 * 1024;
};

struct FileHolders {
  // The applications' names, each once, in the order the system names them; empty when none is known.
  std::vector<std::wstring> names;
  // Empty when every file below the folder was asked about; else why the names may be incomplete, for the log.
  std::string incomplete;
};

// The applications that hold files below the held `folder` (whose own entries are listed on its handle). Never
// fails the caller: what the system cannot tell is said in `incomplete`.
[[nodiscard]] FileHolders file_holders(const HeldFolder& folder, const HolderQuery& query = {}) noexcept;

}  // namespace tavo::fs
