#pragma once
// A folder held open. It is opened once; everything below it is then opened, created and renamed relative to
// the open folder, never by its path again and never through a link, so a folder swapped for another one (or for
// a link) after a check cannot take the place of the folder that was checked.

#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <system_error>
#include <vector>

#include "fs/file_identity.hpp"
#include "fs/path.hpp"
#include "fs/tree_listing.hpp"
#include "sys/handles.hpp"

namespace tavo::fs {

// How long an open of a folder waits for another program that holds it (Windows: a sharing violation), and the
// pause between its attempts.
inline constexpr std::uint64_t kHeldFolderWaitMilliseconds = 10'000;
inline constexpr unsigned kHeldFolderPauseMilliseconds = 100;

// What the volume of a held folder offers.
struct VolumeSpace {
  std::uint64_t available_bytes = 0;  // what this program may still write (quotas and reserved blocks counted)
  std::uint64_t cluster_bytes = 0;    // the unit of allocation (a cluster, a fragment); 0 when the volume does not say
  // The files and folders that may still be made (natively the free inodes); none where the volume has no such
  // limit or does not say (Windows).
  std::optional<std::uint64_t> free_entries;
};

// What a folder is held for. A folder held for renaming is renamed through its own handle, never letting go
// of it (Windows: opened with DELETE access; others then cannot open it for deletion or renaming either).
enum class Hold { listing, renaming };

// Every open of a folder here waits for a scanner or a synchronising client that holds it for a moment (on
// Windows a sharing violation, a new folder's first open above all), up to kHeldFolderWaitMilliseconds; the wait
// is noted in the run log.
class HeldFolder {
 public:
  HeldFolder() = default;

  // Opens the folder at `path`, through the links on the way as any program reaching that path would.
  [[nodiscard]] static std::error_code open(const Path& path, HeldFolder& folder);

  // The identity of the file or folder that `path` reaches, through the links on the way, asking only for its
  // attributes and sharing everything: another program that holds it (a scanner, a synchronising client) is
  // no obstacle, and it is not held.
  [[nodiscard]] static std::error_code identity_reached(const Path& path, FileIdentity& identity);

  // Opens the folder `relative` below this one, one name after the other ("/" or "\\" between them), none of
  // them followed: a link on the way fails with link_met().
  [[nodiscard]] std::error_code open_folder(std::wstring_view relative, HeldFolder& folder,
                                            Hold hold = Hold::listing) const;

  // Creates the new folder `name` here and holds it; an entry of any kind already there is a failure.
  [[nodiscard]] std::error_code create_folder(std::wstring_view name, HeldFolder& folder,
                                              Hold hold = Hold::listing) const;

  // Whether an entry of any kind (a link included, not followed) stands here under `name`.
  [[nodiscard]] std::error_code has_entry(std::wstring_view name, bool& exists) const;

  // What the entry `name` here is itself, a link not followed; the error when its status cannot be read (no
  // such entry included).
  [[nodiscard]] std::error_code entry_kind(std::wstring_view name, EntryKind& kind) const;

  // Renames the entry `from` here to `to` here, where `from` must be the file or folder `expected`. Nothing
  // that stands at `to` is ever replaced (that fails with std::errc::file_exists). Anything else found at `from`
  // right before the rename, or at `to` right after it, fails with std::errc::stale_file_handle (ESTALE;
  // ERROR_FILE_INVALID): the names were swapped by somebody else meanwhile.
  [[nodiscard]] std::error_code rename_entry(std::wstring_view from, std::wstring_view to,
                                             const FileIdentity& expected) const;

  // Renames this folder, held for renaming and named `from` in the held folder `parent`, to `to` there, as
  // rename_entry does, without ever letting go of it: on Windows through its own handle, so nobody can put
  // another folder in its place meanwhile; natively by name, with rename_entry's checks before and after.
  [[nodiscard]] std::error_code rename_in(const HeldFolder& parent, std::wstring_view from, std::wstring_view to) const;

  // Makes this folder's entries durable (a rename or creation in it).
  [[nodiscard]] std::error_code flush_entries() const;

  [[nodiscard]] std::error_code identity(FileIdentity& identity) const;

  // What the folder's volume offers this program. An error only when not even the available bytes are known; a
  // cluster size that cannot be had stays 0.
  [[nodiscard]] std::error_code volume_space(VolumeSpace& space) const;

  // Where the folder is now, as the system names it (natively the path the kernel keeps for the descriptor, on
  // Windows its final path): a folder renamed meanwhile, or reached through links, junctions or other drive
  // letters, by its real place. The path by which it was reached when the system cannot say.
  [[nodiscard]] Path current_path() const;

  // The path by which the folder was reached: for messages, and on Windows for the calls that take a path
  // (while held without FILE_SHARE_DELETE the folder and every folder above it keep their names).
  [[nodiscard]] const Path& path() const noexcept { return path_; }

  [[nodiscard]] std::intptr_t native() const noexcept { return handle_.get(); }
  [[nodiscard]] bool is_open() const noexcept { return handle_.valid(); }

 private:
  sys::UniquePlatformHandle handle_;
  Path path_;
};

// The error of an open that met a link where none may be (ELOOP; ERROR_STOPPED_ON_SYMLINK).
[[nodiscard]] std::error_code link_met() noexcept;

// The error of a name that no longer leads to the entry expected there: somebody else renamed or replaced it
// meanwhile (ESTALE; ERROR_FILE_INVALID).
[[nodiscard]] std::error_code entry_swapped() noexcept;

}  // namespace tavo::fs

namespace tavo::fs {

namespace detail {
// The names of a relative path ("/" or "\\" between them), without empty and "." names.
std::vector<std::wstring_view> names_of(std::wstring_view relative);
}  // namespace detail

// Holds the folder at `path`, or else its nearest existing ancestor, into `nearest`, reached through links as a
// creation would reach it; `missing` receives the names of the folders that are not there yet, the topmost
// first. The error when no folder on the way can be opened, or when something other than a missing folder is.
[[nodiscard]] std::error_code hold_nearest_existing(const Path& path, HeldFolder& nearest,
                                                   std::vector<std::wstring>& missing);

// Creates the folders `names`, each in the one before, starting in `folder` (an existing folder is accepted,
// a link is not followed), and holds the last one in `folder`.
[[nodiscard]] std::error_code create_held_folders(HeldFolder& folder, const std::vector<std::wstring>& names);

}  // namespace tavo::fs
