#pragma once
// What an existing installation of this package must hold. Only presence counts: the editor and the user may
// change the files of their installation, but one from which a part was deleted is not this installation,
// whatever its marker says.

#include <string>
#include <vector>

#include "fs/file_identity.hpp"
#include "fs/held_folder.hpp"

namespace tavo::install {

// One entry that the installation lacks: its place below the installation ("/" between names) and why.
struct MissingEntry {
  std::wstring place;
  const char* why;  // "missing", "a link", "not a folder", "not a plain file"
};

// The entries that the installation held in `target` lacks, in the order of the listing: every file that the
// original software's manifest lists in the copied trees (the places of `hashed` below "Originalsoftware"),
// the payload's files where the installation puts them, the user guide, the marker, and the installation's
// folders; each a plain file or a folder, never a link. A folder that is not there is named once, not the
// files below it. Raises FileSystemError when an entry's status or a folder cannot be read for another
// reason (access refused).
[[nodiscard]] std::vector<MissingEntry> missing_installation_entries(const fs::HeldFolder& target,
                                                                     const fs::HashedFiles& hashed);

}  // namespace tavo::install
