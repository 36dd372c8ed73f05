#pragma once
// Durable before visible: what the setup wrote reaches the disk before a rename makes it visible, so a power
// cut right after "OK" cannot leave a target whose marker says complete over empty or partial files.

#include "fs/held_folder.hpp"

namespace tavo::fs {

// Makes every file below the held `folder` durable. Natively one syncfs of the folder's file system (cheaper
// than a flush per file, and the rename's own metadata comes with it). On Windows each file was flushed as it
// was written, on its own handle (the copies and the settings without the device's cache, the installation
// marker, written last, with it): this only says so in the log.
// Raises FileSystemError "flush" with the folder's path.
void flush_tree(const HeldFolder& folder);

}  // namespace tavo::fs
