#include "verify/original_software.hpp"

#include <string>

#include "common/error.hpp"
#include "common/run_log.hpp"
#include "fs/file_status.hpp"
#include "verify/known_digests.hpp"
#include "verify/package_layout.hpp"
#include "verify/sha256.hpp"

namespace tavo::verify {

namespace {

// Whether `part` of the original software is of the kind required; the log says which part is not.
bool is_there(const fs::Path& folder, const wchar_t* part, fs::FileType required) {
  const fs::Path path = fs::join(folder, part);
  const fs::FileType type = fs::status(path);
  if (type == required) return true;
  run_log::note("Original software: " + run_log::quoted(path.text()) +
                (type == fs::FileType::not_found       ? " is missing"
                 : required == fs::FileType::directory ? " is not a folder"
                                                       : " is not a plain file"));
  return false;
}

}  // namespace

bool has_original_software(const fs::Path& folder) {
  return is_there(folder, L"App/Bin/Tavo.exe", fs::FileType::regular) &&
         is_there(folder, kSourceDriverDllPath, fs::FileType::regular) &&
         is_there(folder, kTavoTree, fs::FileType::directory);
}

void check_driver_dll_version(const fs::Path& source_dir) {
  const std::string digest = file_sha256(fs::join(source_dir, kSourceDriverDllPath));
  // An already patched source is accepted as well: the installation puts the patched build in place anyway.
  if (digest == original_driver_dll_sha256 || digest == patched_driver_dll_sha256) return;
  throw Error("Unsupported TavoDrv.dll version", "computed " + digest + ", neither the original nor the patched build");
}

}  // namespace tavo::verify
