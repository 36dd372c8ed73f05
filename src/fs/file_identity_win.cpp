#include "sys/calls_win.hpp"

#include <cstring>

#include "common/system_error.hpp"
#include "fs/file_identity.hpp"
#include "fs/file_identity_win.hpp"

namespace tavo::fs {
namespace {

HANDLE as_handle(std::intptr_t value) noexcept { return reinterpret_cast<HANDLE>(value); }

std::int64_t as_number(const LARGE_INTEGER& value) noexcept { return value.QuadPart; }

}  // namespace

std::error_code identity_of(std::intptr_t handle, FileIdentity& identity) noexcept {
  // The 128-bit id: the 64-bit index of BY_HANDLE_FILE_INFORMATION is not unique on ReFS.
  // https://learn.microsoft.com/windows/win32/api/winbase/ns-winbase-file_id_info
  FILE_ID_INFO id{};
  if (sys::GetFileInformationByHandleEx(as_handle(handle), FileIdInfo, &id, sizeof id)) {
    identity.volume = id.VolumeSerialNumber;
    std::memcpy(&identity.low, id.FileId.Identifier, sizeof identity.low);
    std::memcpy(&identity.high, id.FileId.Identifier + sizeof identity.low, sizeof identity.high);
    return {};
  }
  // File systems without 128-bit ids (FAT) answer with the 64-bit index, which NTFS widens the same way.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!sys::GetFileInformationByHandle(as_handle(handle), &info)) return last_system_error();
  identity.volume = info.dwVolumeSerialNumber;
  identity.high = 0;
  identity.low = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return {};
}

namespace {

// Whether a failed query of FileNetworkOpenInformation means that the file system (or the system) does not
// answer that class: the status of an unknown class, a request it does not serve, or no routine at all.
bool class_not_answered(DWORD error) noexcept {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_PROC_NOT_FOUND;
}

}  // namespace

std::error_code fingerprint_and_attributes(HANDLE handle, Fingerprint& fingerprint, DWORD& attributes) noexcept {
  if (const std::error_code error = identity_of(reinterpret_cast<std::intptr_t>(handle), fingerprint.identity)) {
    return error;
  }
  // The times, the size and the attributes in one query, which Windows' own file systems answer (the I/O manager
  // asks it for the same when a file's attributes are read by its path); others may not.
  // https://learn.microsoft.com/windows-hardware/drivers/ddi/wdm/ns-wdm-_file_network_open_information
  FILE_NETWORK_OPEN_INFORMATION open_info{};
  IO_STATUS_BLOCK status{};
  if (sys::NtQueryInformationFile(handle, &status, &open_info, sizeof open_info, FileNetworkOpenInformation) >= 0) {
    fingerprint.size = static_cast<std::uint64_t>(as_number(open_info.EndOfFile));
    fingerprint.modified = as_number(open_info.LastWriteTime);
    fingerprint.changed = as_number(open_info.ChangeTime);
    attributes = open_info.FileAttributes;
    return {};
  }
  const std::error_code error = last_system_error();
  if (!class_not_answered(static_cast<DWORD>(error.value()))) return error;
  // A file system that does not answer it: the same in two queries.
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!sys::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !sys::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
    return last_system_error();
  }
  fingerprint.size = static_cast<std::uint64_t>(as_number(standard.EndOfFile));
  fingerprint.modified = as_number(basic.LastWriteTime);
  fingerprint.changed = as_number(basic.ChangeTime);
  attributes = basic.FileAttributes;
  return {};
}

std::error_code fingerprint_of(std::intptr_t handle, Fingerprint& fingerprint) noexcept {
  DWORD attributes = 0;
  return fingerprint_and_attributes(as_handle(handle), fingerprint, attributes);
}

std::wstring comparable_place(std::wstring_view place) {
  // Names compare as the file system compares them: ordinal, upper-cased without a locale's rules.
  std::wstring key(place);
  for (wchar_t& c : key) c = c == L'\\' ? L'/' : c;
  if (!key.empty()) {
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, key.data(), static_cast<int>(key.size()), key.data(),
                    static_cast<int>(key.size()), nullptr, nullptr, 0);
  }
  return key;
}

}  // namespace tavo::fs
