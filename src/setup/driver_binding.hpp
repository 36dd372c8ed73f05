#pragma once

#include <cstdint>

#include "fs/path.hpp"

namespace tavo::setup {

// Runs the installed device-check tool and, when the binding is missing, the driver installer elevated.
// Returns the final status: 0 when the instrument's WinUSB binding is ready.
std::uint32_t ensure_driver_binding(const fs::Path& target_dir);

// Raises Error "Cannot start device helper", the reason naming the program, when the device-check tool (or its
// folder) or the driver installer would lie in the target at a path that the calls starting them cannot take:
// on Windows MAX_PATH characters or more, with no shorter form certain. The certain form names the folders that
// exist now by their 8.3 short names and the ones still to be made as they are: a new folder's short name is
// no certainty (ReFS keeps none, NTFS may make none). Asked before anything is written, so that such a target
// is refused rather than installed and then left half done.
void check_programs_can_start(const fs::Path& target_dir);

}  // namespace tavo::setup
