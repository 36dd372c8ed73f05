#pragma once
// The door for the archive library: its opening and closing of an archive touch the file system (the close
// reads every file added and writes the archive), so they pass the gate like every other such call.

#include <zip.h>

#include "sys/gate.hpp"

namespace tavo::sys {

// A refused open reports ZIP_ER_OPEN in *error.
zip_t* zip_open(const char* path, int flags, int* error, Site site = Site::here()) noexcept;

// A refused close leaves the archive open and unwritten, as a failed one does.
int zip_close(zip_t* archive, Site site = Site::here()) noexcept;

}  // namespace tavo::sys
