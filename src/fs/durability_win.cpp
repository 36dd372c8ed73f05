#include "sys/calls_win.hpp"

#include "common/run_log.hpp"
#include "fs/durability.hpp"
#include "fs/durability_win.hpp"

namespace tavo::fs {

bool flush_handle(HANDLE handle, FlushDepth depth) noexcept {
  IO_STATUS_BLOCK status{};
  const ULONG flags = depth == FlushDepth::without_device_cache ? sys::kFlushFlagsNoSync : 0;
  if (sys::NtFlushBuffersFileEx(handle, flags, nullptr, 0, &status) >= 0) return true;
  return sys::FlushFileBuffers(handle) != FALSE;
}

void flush_tree(const HeldFolder&) {
  // Nothing is opened a second time for writing (a scanner or a sync engine that holds a new file without
  // sharing writes would refuse it): each file's data was flushed on its own handle as it was written, and the
  // installation marker, written last, flushed the device's cache with it.
  run_log::note("Flush: each file's data on its own handle as it was written, the device's cache with the marker");
}

}  // namespace tavo::fs
