#include "sys/calls_posix.hpp"

#include "common/run_log.hpp"
#include "common/system_error.hpp"
#include "fs/durability.hpp"
#include "fs/filesystem_error.hpp"

namespace tavo::fs {

void flush_tree(const HeldFolder& folder) {
  if (sys::syncfs(static_cast<int>(folder.native())) != 0) throw FileSystemError("flush", last_system_error(), folder.path());
  run_log::note("Flush: one syncfs of the staging folder's file system");
}

}  // namespace tavo::fs
