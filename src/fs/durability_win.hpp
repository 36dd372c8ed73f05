#pragma once
// Flushes on Windows: each file on the handle it was written with, as it is closed.

#include "sys/calls_win.hpp"

namespace tavo::fs {

enum class FlushDepth {
  // The file's data and metadata written out of the system's cache, not the device's own cache
  // (FLUSH_FLAGS_NO_SYNC): cheap enough for every file.
  without_device_cache,
  // And the device's cache flushed as well, which makes everything written before on the volume durable.
  with_device_cache,
};

// Flushes the open file or folder `handle` (opened with write or append access) with NtFlushBuffersFileEx.
// FLUSH_FLAGS_NO_SYNC is documented for NTFS, FAT and exFAT only, and the routine is missing from older ntdll
// builds: on any failure the full flush (FlushFileBuffers) is made instead. False, with the last error, when
// that fails too.
[[nodiscard]] bool flush_handle(HANDLE handle, FlushDepth depth) noexcept;

}  // namespace tavo::fs
