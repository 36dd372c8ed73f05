#pragma once
// Which file a handle reaches, and what a file looked like when it was read: enough to tell whether a file
// copied later is the very file, unchanged, that a check read earlier.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <deque>
#include <unordered_map>
#include <vector>

namespace tavo::fs {

// The file's identity on its volume: device and inode natively; on Windows the volume serial number and the
// 128-bit file id (the 64-bit index is not unique on ReFS).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend bool operator==(const FileIdentity& a, const FileIdentity& b) noexcept {
    return a.volume == b.volume && a.high == b.high && a.low == b.low;
  }
  friend bool operator!=(const FileIdentity& a, const FileIdentity& b) noexcept { return !(a == b); }
  friend bool operator<(const FileIdentity& a, const FileIdentity& b) noexcept {
    return a.volume != b.volume ? a.volume < b.volume : a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};

// A file's identity, size and modification and change times. Natively a writer cannot set the change time
// back, so equal fingerprints before and after a copy mean that the content was not written in between.
struct Fingerprint {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  friend bool operator==(const Fingerprint& a, const Fingerprint& b) noexcept {
    return a.identity == b.identity && a.size == b.size && a.modified == b.modified && a.changed == b.changed;
  }
  friend bool operator!=(const Fingerprint& a, const Fingerprint& b) noexcept { return !(a == b); }
};

// The identity of the open file or folder `handle` (a POSIX descriptor or a HANDLE).
[[nodiscard]] std::error_code identity_of(std::intptr_t handle, FileIdentity& identity) noexcept;

// The fingerprint of the open file `handle` (a POSIX descriptor or a HANDLE).
[[nodiscard]] std::error_code fingerprint_of(std::intptr_t handle, Fingerprint& fingerprint) noexcept;

// The files that a check hashed, each by its place below the package ("/" between names, compared as the
// platform compares names), with its fingerprint at the hash. Compact, as a package may list tens of thousands
// of files: each place is kept once, in a byte or so per letter, and found by a 64-bit key of its comparable
// form (a key shared by two places is told apart by the places themselves).
class HashedFiles {
 public:
  void add(std::wstring_view place, const Fingerprint& fingerprint);
  // The fingerprint taken at the hash; null when the file was not hashed.
  [[nodiscard]] const Fingerprint* find(std::wstring_view place) const;
  // Calls visit(place, fingerprint) for every place noted, as it was first given, in the order of the notes.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    for (const Entry& entry : entries_) visit(place_of(entry), entry.fingerprint);
  }
  [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }

 private:
  struct Entry {
    std::uint32_t block;   // the block of names_ that holds its place
    std::uint32_t offset;  // where the place starts in it
    Fingerprint fingerprint;
  };
  [[nodiscard]] std::wstring place_of(const Entry& entry) const;
  // The index of the place's entry; entries_.size() when there is none.
  [[nodiscard]] std::size_t entry_of(std::wstring_view place) const;

  std::deque<Entry> entries_;  // in blocks that are never moved: no copy of them all as they grow
  // Every place, each ended by a NUL, in blocks that are never moved: no copy of them all as they grow.
  std::vector<std::string> names_;
  std::unordered_map<std::uint64_t, std::uint32_t> by_key_;  // the first entry of each key
  std::vector<std::uint32_t> shared_keys_;  // further entries whose key an earlier place has (hardly ever any)
};

// The error of a copy whose source is no longer the file, or no longer has the content, that was hashed.
[[nodiscard]] std::error_code changed_since_hash() noexcept;

// The key under which HashedFiles keeps a place: separators as "/", letters folded where names ignore case.
[[nodiscard]] std::wstring comparable_place(std::wstring_view place);

}  // namespace tavo::fs
