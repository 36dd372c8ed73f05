#include "verify/package_signature.hpp"

#include "common/error.hpp"
#include "common/utf8.hpp"
#include "verify/known_digests.hpp"
#include "verify/manifest_lines.hpp"
#include "verify/sha256.hpp"

namespace tavo::verify {
namespace {

constexpr std::string_view kKeyPrefix = "ecdsa-p256:";
constexpr std::string_view kFirstLine = "TAVO-Setup package record 1";
constexpr std::string_view kKeyLine = "key ";
constexpr std::string_view kSignatureLine = "signature ";
// Never changes: a signature that the key made over anything else cannot pass for a package's.
constexpr std::string_view kContext = "TAVO-Setup package signature 1, ECDSA P-256 with SHA-256";

int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case is refused: one spelling of every key and digest
}

// Lower-case hexadecimal of exactly out.size() bytes.
template <std::size_t N>
bool read_hex(std::string_view text, std::array<unsigned char, N>& out) noexcept {
  if (text.size() != 2 * N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const int high = hex_value(text[2 * i]);
    const int low = hex_value(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

template <std::size_t N>
std::string hex(const std::array<unsigned char, N>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * N);
  for (const unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::array<unsigned char, 32> sha256_of(std::string_view bytes) {
  std::array<unsigned char, 32> raw{};
  (void)read_hex(bytes_sha256(bytes), raw);
  return raw;
}

bool is_digest(std::string_view text) noexcept {
  std::array<unsigned char, 32> ignored{};
  return read_hex(text, ignored);
}

[[noreturn]] void malformed(const std::string& why) { throw Error(kSignatureInvalid, "malformed record: " + why); }

// The next line of `rest`, which must end in LF; `rest` moves past it.
std::string_view take_line(std::string_view& rest, const char* what) {
  const std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) malformed(std::string(what) + " without its line end");
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  if (line.find('\r') != std::string_view::npos) malformed("a carriage return in a line");
  return line;
}

}  // namespace

std::optional<PackageKey> read_package_key(std::string_view text) {
  if (text.substr(0, kKeyPrefix.size()) != kKeyPrefix) return std::nullopt;
  PackageKey key;
  if (!read_hex(text.substr(kKeyPrefix.size()), key.point) || key.point[0] != 0x04) return std::nullopt;
  return key;
}

std::string package_key_text(const PackageKey& key) { return std::string(kKeyPrefix) + hex(key.point); }

std::string package_key_id(const PackageKey& key) {
  const std::array<unsigned char, 32> digest =
      sha256_of(std::string_view(reinterpret_cast<const char*>(key.point.data()), key.point.size()));
  return hex(digest).substr(0, 16);
}

const std::string* PackageRecord::digest_of(std::wstring_view place) const {
  for (const RecordedFile& file : files) {
    if (file.place == place) return &file.digest;
  }
  return nullptr;
}

PackageRecord read_package_record(std::string_view bytes) {
  if (bytes.size() > kLargestRecord) malformed("larger than " + std::to_string(kLargestRecord) + " bytes");
  std::string_view rest = bytes;
  if (take_line(rest, "the first line") != kFirstLine) malformed("the first line is not \"" + std::string(kFirstLine) + "\"");
  PackageRecord record;
  std::size_t next_place = 0;
  while (!rest.empty() && rest.substr(0, kKeyLine.size()) != kKeyLine) {
    const std::string_view line = take_line(rest, "a file's line");
    // A manifest's line layout, its digest in lower case.
    if (!has_line_layout(line) || !is_digest(line.substr(0, kDigestLength))) {
      malformed("a line that is not \"<sha256>  <place>\"");
    }
    const std::wstring place = wide_from_utf8(line.substr(kNameStart));
    while (next_place < kRecordedFileCount && place != kRecordedPlaces[next_place]) ++next_place;
    if (next_place == kRecordedFileCount) {
      malformed("an unknown or repeated place \"" + std::string(line.substr(kNameStart)) + "\"");
    }
    record.files.push_back({place, std::string(line.substr(0, kDigestLength))});
    ++next_place;
  }
  if (rest.empty()) return record;  // not signed
  const std::string_view key_line = take_line(rest, "the key's line");
  record.key = read_package_key(key_line.substr(kKeyLine.size()));
  if (!record.key) malformed("the key's line holds no ECDSA P-256 key");
  record.signed_part = std::string(bytes.substr(0, bytes.size() - rest.size()));
  const std::string_view signature_line = take_line(rest, "the signature's line");
  if (signature_line.substr(0, kSignatureLine.size()) != kSignatureLine ||
      !read_hex(signature_line.substr(kSignatureLine.size()), record.signature)) {
    malformed("the signature's line is not \"signature \" and 128 hexadecimal characters (truncated?)");
  }
  if (!rest.empty()) malformed("more after the signature's line");
  return record;
}

std::string package_record_text(const std::vector<RecordedFile>& files) {
  std::string text = std::string(kFirstLine) + "\n";
  for (const RecordedFile& file : files) text += file.digest + "  " + utf8_from_wide(file.place) + "\n";
  return text;
}

std::string signed_record_part(const std::string& record_text, const PackageKey& key) {
  return record_text + std::string(kKeyLine) + package_key_text(key) + "\n";
}

std::string signed_record_text(const std::string& signed_part, const Signature& signature) {
  return signed_part + std::string(kSignatureLine) + hex(signature) + "\n";
}

std::string signed_message(std::string_view signed_part) {
  std::string message(kContext);
  message += '\0';
  message += signed_part;
  return message;
}

bool signature_holds(const PackageKey& key, std::string_view signed_part, const Signature& signature) {
  if (signature_verifier == nullptr) throw Error(kSignatureInvalid, "this program was built to verify no signature");
  return signature_verifier(key.point, sha256_of(signed_message(signed_part)), signature);
}

std::optional<PackageKey> built_in_package_key() {
  if (package_public_key.empty()) return std::nullopt;
  std::optional<PackageKey> key = read_package_key(package_public_key);
  if (!key) throw Error(kSignatureInvalid, "the key built into this program is not an ECDSA P-256 key");
  return key;
}

}  // namespace tavo::verify
