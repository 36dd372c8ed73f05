#include "fs/input_file.hpp"

#include <algorithm>

namespace tavo::fs {

std::optional<InputFile> InputFile::open(const Path& path) {
  std::error_code ignored;
  return open(path, ignored);
}

std::optional<InputFile> InputFile::open_in(const HeldFolder& folder, std::wstring_view relative,
                                            std::error_code& error) {
  // A NUL would end the name early at the system call: such a name names no file.
  if (relative.find(L'\0') != std::wstring_view::npos) {
    error = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  std::size_t last = relative.find_last_of(L"/\\");
  if (last == std::wstring_view::npos) return open_at(folder, relative, error);
  HeldFolder parent;
  if ((error = folder.open_folder(relative.substr(0, last), parent))) return std::nullopt;
  return open_at(parent, relative.substr(last + 1), error);
}

std::optional<std::string> InputFile::read_up_to(std::size_t max_bytes) {
  // Grown as the bytes come, so that a generous bound (a whole manifest) costs no memory that the file does not
  // fill; a bound of one chunk or less is read as one call asks.
  constexpr std::size_t kChunk = 0x10000;
  std::string bytes;
  if (const std::optional<std::uint64_t> size = size_at_opening()) {
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*size, max_bytes)));
  }
  while (bytes.size() < max_bytes) {
    const std::size_t filled = bytes.size();
    const std::size_t wanted = std::min(kChunk, max_bytes - filled);
    bytes.resize(filled + wanted);
    const std::optional<std::size_t> got = read(reinterpret_cast<unsigned char*>(bytes.data()) + filled, wanted);
    if (!got) return std::nullopt;
    bytes.resize(filled + *got);
    if (*got == 0) break;
  }
  return bytes;
}

}  // namespace tavo::fs
