#include "sys/calls_win.hpp"

#include <optional>
#include <string>

#include "sys/handles_win.hpp"
#include "common/system_error.hpp"
#include "fs/durability_win.hpp"
#include "fs/filesystem_error.hpp"
#include "fs/held_folder.hpp"
#include "fs/reparse_tags.hpp"
#include "fs/path_forms.hpp"
#include "fs/write_all_win.hpp"
#include "install/private_profile.hpp"

namespace tavo::install {
namespace {

bool read_all(HANDLE file, std::string& bytes) {
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!sys::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) return true;
    bytes.append(buffer, got);
  }
}

enum class FlushDepthWanted { none, data };

// Opens the file at `path` and rewrites it with the bytes `edit` makes of its old ones. A read-only file, or
// a folder, refuses the opening for writing. Others may read meanwhile but not write between our reading and
// our writing.
template <typename Edit>
std::error_code rewrite(const std::wstring& path, DWORD disposition, DWORD flags, FlushDepthWanted flush, Edit&& edit) {
  win::UniqueFileHandle handle(sys::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
  if (!handle) return last_system_error();
  if (sys::GetFileType(handle.get()) != FILE_TYPE_DISK) return system_error_code(ERROR_INVALID_FUNCTION);
  if ((flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!sys::GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &info, sizeof info)) {
      return last_system_error();
    }
    if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && fs::is_link_tag(info.ReparseTag)) {
      return fs::link_met();
    }
  }
  std::string bytes;
  if (!read_all(handle.get(), bytes)) return last_system_error();
  const std::optional<std::string> edited = edit(bytes);
  if (!edited) return std::make_error_code(std::errc::invalid_argument);
  LARGE_INTEGER start{};
  if (!sys::SetFilePointerEx(handle.get(), start, nullptr, FILE_BEGIN)) return last_system_error();
  if (const std::error_code error = fs::win_io::write_all(handle.get(), *edited)) return error;
  if (!sys::SetEndOfFile(handle.get())) return last_system_error();
  if (flush == FlushDepthWanted::data && !fs::flush_handle(handle.get(), fs::FlushDepth::without_device_cache)) {
    return last_system_error();
  }
  if (!sys::CloseHandle(handle.release())) return last_system_error();
  return {};
}

}  // namespace

std::error_code write_private_profile_string(std::wstring_view section, std::wstring_view key,
                                             std::wstring_view value, const fs::Path& file) {
  std::wstring path;
  try {
    path = fs::system_path_text(file);  // no MAX_PATH limit, unlike WritePrivateProfileStringW
  } catch (const fs::FileSystemError& failure) {
    return failure.code();
  }
  // A missing file is created, as by WritePrivateProfileStringW.
  return rewrite(path, OPEN_ALWAYS, 0, FlushDepthWanted::none, [&](const std::string& bytes) {
    return with_private_profile_string(bytes, section, key, value);
  });
}

std::error_code write_private_profile_strings(const fs::HeldFolder& folder, std::wstring_view name,
                                              const std::vector<ProfileEntry>& entries, std::size_t& refused) {
  // The held folder keeps its path; the file itself is opened, not a link in its place.
  const std::wstring path = fs::long_path_form(fs::join(folder.path(), name)).text();
  return rewrite(path, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, FlushDepthWanted::data,
                 [&](const std::string& bytes) { return detail::with_private_profile_strings(bytes, entries, refused); });
}

}  // namespace tavo::install
