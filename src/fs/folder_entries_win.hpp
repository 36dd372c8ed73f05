#pragma once
// A folder's entries read in batches from its own handle on Windows.

#include "sys/calls_win.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <system_error>

#include "common/system_error.hpp"

namespace tavo::fs::win_walk {

// The entries of a folder opened for listing (FILE_LIST_DIRECTORY), read from its own handle in batches
// (FileFullDirectoryInfo): a call for as many entries as the buffer holds, where FindNextFileW makes one for each.
// The attributes are the listing's; a reparse point's tag is not among them, and is read on the entry itself.
// https://learn.microsoft.com/windows/win32/api/winbase/ns-winbase-file_full_dir_info
class FolderEntries {
 public:
  explicit FolderEntries(HANDLE folder) : folder_(folder) {}

  // The next entry but "." and "..": null at the end, with `error` set when the listing failed before it.
  const FILE_FULL_DIR_INFO* next(std::error_code& error) {
    for (;;) {
      if (entry_ == nullptr && !read_batch(error)) return nullptr;
      const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(entry_);
      entry_ = entry->NextEntryOffset != 0 ? entry_ + entry->NextEntryOffset : nullptr;
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") return entry;
    }
  }

 private:
  static constexpr DWORD kBatchBytes = 64 * 1024;

  bool read_batch(std::error_code& error) {
    if (ended_) return false;
    if (!buffer_) buffer_ = std::make_unique<std::uint64_t[]>(kBatchBytes / sizeof(std::uint64_t));  // aligned
    if (!sys::GetFileInformationByHandleEx(folder_, FileFullDirectoryInfo, buffer_.get(), kBatchBytes)) {
      ended_ = true;
      const DWORD code = static_cast<DWORD>(last_system_error().value());
      // ERROR_FILE_NOT_FOUND at the first batch: nothing in it at all (a drive root has no "." either).
      if (code != ERROR_NO_MORE_FILES && !(code == ERROR_FILE_NOT_FOUND && first_)) {
        error = system_error_code(static_cast<int>(code));
      }
      return false;
    }
    first_ = false;
    entry_ = reinterpret_cast<const unsigned char*>(buffer_.get());
    return true;
  }

  HANDLE folder_;
  std::unique_ptr<std::uint64_t[]> buffer_;
  const unsigned char* entry_ = nullptr;  // the next entry of the batch, null when it is used up
  bool first_ = true;
  bool ended_ = false;
};

}  // namespace tavo::fs::win_walk
