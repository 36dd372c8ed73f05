#include "install/space_needed.hpp"

#include <string>

#include "common/error.hpp"
#include "common/run_log.hpp"

namespace tavo::install {
namespace {

// The common cluster of NTFS and ext4 and an inode or file record per file, generously.
constexpr std::uint64_t kCluster = 4096;
constexpr std::uint64_t kPerFile = 4096;
constexpr std::uint64_t kMargin = 1024 * 1024;

}  // namespace

std::uint64_t bytes_needed(const fs::HashedFiles& hashed) {
  std::uint64_t needed = kMargin;
  hashed.for_each([&needed](const std::wstring&, const fs::Fingerprint& file) {
    needed += (file.size + kCluster - 1) / kCluster * kCluster + kPerFile;
  });
  return needed;
}

void check_available_space(const fs::HeldFolder& folder, std::uint64_t needed) {
  std::uint64_t available = 0;
  if (const std::error_code error = folder.available_space(available)) {
    run_log::note("Space on the target's volume unknown (" + run_log::error_text(error) + "): " +
                  std::to_string(needed) + " bytes needed");
    return;
  }
  const std::string numbers = std::to_string(needed) + " bytes needed, " + std::to_string(available) +
                              " bytes available on the volume of " + run_log::quoted(folder.path().text());
  if (available >= needed) {
    run_log::note("Space: " + numbers);
    return;
  }
  throw Error("Not enough disk space", numbers);
}

}  // namespace tavo::install
