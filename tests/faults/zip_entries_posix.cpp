#include "zip_entries.hpp"

#include <zip.h>

#include <memory>

namespace tavo::test {

std::optional<Files> zip_entries(const std::string& bytes) {
  zip_error_t error;
  ::zip_error_init(&error);
  zip_source_t* source = ::zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  ::zip_error_fini(&error);
  if (source == nullptr) return std::nullopt;
  ::zip_error_init(&error);
  const std::unique_ptr<zip_t, decltype(&::zip_discard)> archive(
      ::zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error), &::zip_discard);
  ::zip_error_fini(&error);
  if (!archive) {
    ::zip_source_free(source);
    return std::nullopt;
  }
  Files files;
  const zip_int64_t count = ::zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (::zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0) return std::nullopt;
    const std::string name = stat.name;
    if (!name.empty() && name.back() == '/') continue;
    const std::unique_ptr<zip_file_t, decltype(&::zip_fclose)> file(
        ::zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0), &::zip_fclose);
    if (!file) return std::nullopt;
    std::string content(static_cast<std::size_t>(stat.size), '\0');
    if (::zip_fread(file.get(), content.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) return std::nullopt;
    char more;
    if (::zip_fread(file.get(), &more, 1) != 0) return std::nullopt;  // the end, with its checksum checked
    files[name] = std::move(content);
  }
  return files;
}

}  // namespace tavo::test
