#pragma once
// The file copy shared by copy_file and copy_tree on Windows: from the source's own handle, which denies
// writers while it is open, to a new plain file.

#include <system_error>

#include "sys/calls_win.hpp"

#include "fs/file_identity.hpp"

namespace tavo::fs::win_copy {

// How an opened source is looked at.
enum class Opening {
  checked,           // at once: a file on a disk, not a link (by its reparse tag) and not a folder
  checked_by_caller  // by the caller, with refuse_link_or_folder: an entry of a held folder, which lies on a disk
};

// Opens the source file at `path` for a copy: its content, others may read but not write or delete it while
// it is open, and a link is not followed; checked, a link fails with link_met().
std::error_code open_source(const wchar_t* path, HANDLE& file, Opening opening = Opening::checked) noexcept;

// The check of an opened source by its own attributes (FileBasicInfo's): a link (by its reparse tag, asked for
// only where the attributes show a reparse point) fails with link_met(), a folder with access denied. An entry
// opened without following it in a folder that lies on a disk (held, or listed in one) is on that disk too.
std::error_code refuse_link_or_folder(HANDLE file, DWORD attributes) noexcept;

// Copies the unnamed data stream of the open file `in` (read from its start: freshly opened) to the new file `to` (an existing entry is a failure),
// plain and writable: no alternate data stream that no check read (a "Zone.Identifier" among them) and no
// read-only attribute come along. With `expected`, the source's fingerprint must be that one before the copy
// and its times still those after it (else changed_since_hash()), a link or a folder is refused before the copy,
// and the source is read up to the size it had. The copy's data is flushed on its own handle, without the device's
// cache (durability_win.hpp). A file this call created is deleted again when the copy fails.
std::error_code copy_open_file(HANDLE in, const wchar_t* to, const Fingerprint* expected) noexcept;

// open_source and copy_open_file: the file at `from` copied to the new file `to`. With `expected`, `from` names an
// entry of a held folder (or of a folder listed in one).
std::error_code copy_file_from(const wchar_t* from, const wchar_t* to, const Fingerprint* expected) noexcept;

// The same, but whatever file stands at `to` is replaced, whole or not at all.
std::error_code copy_file_over(const wchar_t* from, const wchar_t* to, const Fingerprint* expected);

}  // namespace tavo::fs::win_copy
