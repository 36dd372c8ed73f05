#pragma once
// Whether the target's volume can hold the installation, asked before anything is written: a disk that fills
// up half way leaves a partial staging folder behind on every try.

#include <cstdint>

#include "fs/file_identity.hpp"
#include "fs/held_folder.hpp"

namespace tavo::install {

// The bytes that the installation of the hashed files takes at most on a volume: each file rounded up to
// whole clusters, an entry's worth per file, and a margin for the folders, the settings and the marker.
[[nodiscard]] std::uint64_t bytes_needed(const fs::HashedFiles& hashed);

// Raises Error "Not enough disk space" (the bytes needed and available as its reason) when the volume of
// `folder` has fewer than `needed` bytes available to this program. A volume that cannot say is let be.
void check_available_space(const fs::HeldFolder& folder, std::uint64_t needed);

}  // namespace tavo::install
