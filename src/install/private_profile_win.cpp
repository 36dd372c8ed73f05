#include "sys/calls_win.hpp"

#include <optional>
#include <string>

#include "sys/handles_win.hpp"
#include "common/system_error.hpp"
#include "fs/filesystem_error.hpp"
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

}  // namespace

std::error_code write_private_profile_string(std::wstring_view section, std::wstring_view key,
                                             std::wstring_view value, const fs::Path& file) {
  std::wstring path;
  try {
    path = fs::system_path_text(file);  // no MAX_PATH limit, unlike WritePrivateProfileStringW
  } catch (const fs::FileSystemError& failure) {
    return failure.code();
  }
  // A missing file is created, as by WritePrivateProfileStringW. A read-only file, or a folder, refuses the
  // opening for writing. Others may read meanwhile but not write between our reading and our writing.
  win::UniqueFileHandle handle(sys::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return last_system_error();
  if (sys::GetFileType(handle.get()) != FILE_TYPE_DISK) return system_error_code(ERROR_INVALID_FUNCTION);
  std::string bytes;
  if (!read_all(handle.get(), bytes)) return last_system_error();
  const std::optional<std::string> edited = with_private_profile_string(bytes, section, key, value);
  if (!edited) return std::make_error_code(std::errc::invalid_argument);
  LARGE_INTEGER start{};
  if (!sys::SetFilePointerEx(handle.get(), start, nullptr, FILE_BEGIN)) return last_system_error();
  if (const std::error_code error = fs::win_io::write_all(handle.get(), *edited)) return error;
  if (!sys::SetEndOfFile(handle.get())) return last_system_error();
  if (!sys::CloseHandle(handle.release())) return last_system_error();
  return {};
}

}  // namespace tavo::install
