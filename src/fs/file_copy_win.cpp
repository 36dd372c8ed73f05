#include "fs/file_copy_win.hpp"

#include "common/progress.hpp"
#include <algorithm>
#include <memory>

#include "common/system_error.hpp"
#include "fs/durability_win.hpp"
#include "fs/file_identity_win.hpp"
#include "fs/held_folder.hpp"
#include "fs/temporary_file.hpp"
#include "fs/reparse_tags.hpp"
#include "fs/write_all_win.hpp"
#include "sys/handles_win.hpp"

namespace tavo::fs::win_copy {
std::error_code open_source(const wchar_t* path, HANDLE& file, Opening opening) noexcept {
  win::UniqueFileHandle in(sys::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in) return last_system_error();
  if (opening == Opening::checked_by_caller) {
    file = in.release();
    return {};
  }
  if (sys::GetFileType(in.get()) != FILE_TYPE_DISK) return system_error_code(ERROR_INVALID_FUNCTION);
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!sys::GetFileInformationByHandleEx(in.get(), FileAttributeTagInfo, &info, sizeof info)) return last_system_error();
  if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && is_link_tag(info.ReparseTag)) return link_met();
  if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return system_error_code(ERROR_ACCESS_DENIED);
  file = in.release();
  return {};
}

std::error_code refuse_link_or_folder(HANDLE file, DWORD attributes) noexcept {
  // The tag only where the attributes show a reparse point: most files are none.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!sys::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info)) return last_system_error();
    if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && is_link_tag(info.ReparseTag)) return link_met();
    attributes = info.FileAttributes;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return system_error_code(ERROR_ACCESS_DENIED);
  return {};
}

namespace {

// With `expected`: the source is the file that was hashed, and as it was then, before a byte is copied.
std::error_code compare_before(HANDLE in, const Fingerprint* expected) noexcept {
  if (expected == nullptr) return {};
  Fingerprint now;
  DWORD attributes = 0;
  if (const std::error_code error = fingerprint_and_attributes(in, now, attributes)) return error;
  if (const std::error_code error = refuse_link_or_folder(in, attributes)) return error;
  return now == *expected ? std::error_code() : changed_since_hash();
}

// And still after the copy. Only its times can have changed meanwhile: its handle denies writers from its opening
// on (FILE_SHARE_READ alone), which keeps its size, and a handle keeps its file; the times can be set by whoever
// opens it for its attributes alone, which takes no part in sharing.
std::error_code compare_after(HANDLE in, const Fingerprint* expected) noexcept {
  if (expected == nullptr) return {};
  FILE_BASIC_INFO basic{};
  if (!sys::GetFileInformationByHandleEx(in, FileBasicInfo, &basic, sizeof basic)) return last_system_error();
  const bool same = basic.LastWriteTime.QuadPart == expected->modified && basic.ChangeTime.QuadPart == expected->changed;
  return same ? std::error_code() : changed_since_hash();
}

}  // namespace

std::error_code copy_open_file(HANDLE in, const wchar_t* to, const Fingerprint* expected) noexcept {
  constexpr DWORD kChunk = 1 << 20;
  if (const std::error_code error = compare_before(in, expected)) return error;
  win::UniqueFileHandle out(sys::CreateFileW(to, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!out) return last_system_error();
  std::error_code error;
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
  if (!buffer) error = std::make_error_code(std::errc::not_enough_memory);
  // A hashed file is read to the size it was hashed at, and no further read asks whether it ends there: a file
  // of another size is not the one hashed, which the comparison before the copy told.
  std::uint64_t left = expected != nullptr ? expected->size : UINT64_MAX;
  while (!error && left > 0) {
    DWORD count = 0;
    if (!sys::ReadFile(in, buffer.get(), static_cast<DWORD>(std::min<std::uint64_t>(kChunk, left)), &count, nullptr)) {
      error = last_system_error();
      break;
    }
    if (count == 0) break;
    if (expected != nullptr) left -= count;
    error = win_io::write_all(out.get(), std::string_view(buffer.get(), count));
    if (!error) progress::bytes_done(count);
  }
  if (!error) error = compare_after(in, expected);
  // Flushed on the handle that wrote it: a second opening for writing could be refused by a scanner that
  // holds the new file meanwhile.
  if (!error && !flush_handle(out.get(), FlushDepth::without_device_cache)) error = last_system_error();
  if (!error && !sys::CloseHandle(out.release())) error = last_system_error();
  if (error) {
    out.reset();
    sys::DeleteFileW(to);
  }
  return error;
}

std::error_code copy_file_from(const wchar_t* from, const wchar_t* to, const Fingerprint* expected) noexcept {
  HANDLE in = INVALID_HANDLE_VALUE;
  // A hashed file is looked at before its copy (compare_before); its folder, held, lies on a disk.
  const Opening opening = expected != nullptr ? Opening::checked_by_caller : Opening::checked;
  if (const std::error_code error = open_source(from, in, opening)) return error;
  const win::UniqueFileHandle source(in);
  return copy_open_file(source.get(), to, expected);
}

std::error_code copy_file_over(const wchar_t* from, const wchar_t* to, const Fingerprint* expected) {
  // The new file beside the old one, renamed over it (waiting out a scanner that holds the old one for a
  // moment): replaced whole or not at all, and a link at `to` is replaced, not written through.
  const Path written = temporary_name_for(Path(to));
  if (const std::error_code error = copy_file_from(from, written.text().c_str(), expected)) return error;
  TemporaryFile copy(written, Path(to));
  return copy.move_into_place();
}

}  // namespace tavo::fs::win_copy
