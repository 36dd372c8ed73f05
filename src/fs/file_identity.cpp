#include "fs/file_identity.hpp"

#include <algorithm>

#include "common/utf8.hpp"

namespace tavo::fs {
namespace {

class FileCheckCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "tavo.file_check"; }
  std::string message(int) const override { return "The file changed after it was checked"; }
};

}  // namespace

std::error_code changed_since_hash() noexcept {
  static const FileCheckCategory category;
  return {1, category};
}

namespace {

// FNV-1a over the comparable place's code units: a key, not a check (places are compared where keys meet).
std::uint64_t key_of(std::wstring_view comparable) noexcept {
  std::uint64_t key = 14695981039346656037ULL;
  for (const wchar_t c : comparable) {
    key = (key ^ static_cast<std::uint32_t>(c)) * 1099511628211ULL;
  }
  return key;
}

// Each wchar_t value, whatever it is (natively a code point, or a byte of a name that is no UTF-8 kept as a lone
// U+DC80..U+DCFF; on Windows a UTF-16 unit, a lone surrogate included), in the UTF-8 scheme of one to four
// bytes, and back unchanged: the places as given, in a byte or so per letter of the usual names.
void append_compact(std::string& out, std::wstring_view text) {
  for (const wchar_t c : text) append_utf8_scheme(out, static_cast<std::uint32_t>(c));
}

std::wstring from_compact(const char* text) {
  std::wstring out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  while (*bytes != 0) {
    const unsigned lead = *bytes++;
    const int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    std::uint32_t value = more == 0 ? lead : more == 1 ? lead & 0x1F : more == 2 ? lead & 0x0F : lead & 0x07;
    for (int k = 0; k < more; ++k) value = (value << 6) | (*bytes++ & 0x3F);
    out.push_back(static_cast<wchar_t>(value));
  }
  return out;
}

}  // namespace

std::wstring HashedFiles::place_of(const Entry& entry) const {
  return from_compact(names_[entry.block].c_str() + entry.offset);
}

std::size_t HashedFiles::entry_of(std::wstring_view place) const {
  const std::wstring comparable = comparable_place(place);
  const auto found = by_key_.find(key_of(comparable));
  if (found == by_key_.end()) return entries_.size();
  if (comparable_place(place_of(entries_[found->second])) == comparable) return found->second;
  for (const std::uint32_t index : shared_keys_) {
    if (comparable_place(place_of(entries_[index])) == comparable) return index;
  }
  return entries_.size();
}

void HashedFiles::add(std::wstring_view place, const Fingerprint& fingerprint) {
  if (const std::size_t known = entry_of(place); known < entries_.size()) {
    entries_[known].fingerprint = fingerprint;
    return;
  }
  constexpr std::size_t kBlock = 64 * 1024;
  std::string name;
  append_compact(name, place);
  name.push_back('\0');
  if (names_.empty() || names_.back().size() + name.size() > names_.back().capacity()) {
    names_.emplace_back().reserve(std::max(kBlock, name.size()));
  }
  const auto index = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back({static_cast<std::uint32_t>(names_.size() - 1), static_cast<std::uint32_t>(names_.back().size()),
                      fingerprint});
  names_.back() += name;
  if (!by_key_.emplace(key_of(comparable_place(place)), index).second) shared_keys_.push_back(index);
}

const Fingerprint* HashedFiles::find(std::wstring_view place) const {
  const std::size_t index = entry_of(place);
  return index < entries_.size() ? &entries_[index].fingerprint : nullptr;
}

}  // namespace tavo::fs
