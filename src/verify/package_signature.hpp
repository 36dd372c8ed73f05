#pragma once
// The package's record: the SHA-256 of the files that no manifest covers (the two manifests themselves, the
// user guide and the setup program), written by the package tool beside the payload manifest, and, once a
// vendor has signed the package, the vendor's ECDSA P-256 signature over it. A setup built with the vendor's key
// verifies the signature before it reads any other file of the package.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::verify {

// The setup's message for a package whose signature does not prove it unchanged since the vendor signed it.
inline constexpr char kSignatureInvalid[] = "Package signature invalid";

// A public key: the uncompressed point of the P-256 curve (0x04, X, Y).
struct PackageKey {
  std::array<unsigned char, 65> point{};
  friend bool operator==(const PackageKey& a, const PackageKey& b) noexcept { return a.point == b.point; }
  friend bool operator!=(const PackageKey& a, const PackageKey& b) noexcept { return !(a == b); }
};

// The one-line form of a key, as the setup is configured with it: "ecdsa-p256:04" and 128 more lower-case
// hexadecimal characters. Nothing when the text is not such a key (a point off the curve is found only when a
// signature is verified with it).
[[nodiscard]] std::optional<PackageKey> read_package_key(std::string_view text);
[[nodiscard]] std::string package_key_text(const PackageKey& key);
// A short name of the key for people: the first 16 hexadecimal characters of the SHA-256 of its point.
[[nodiscard]] std::string package_key_id(const PackageKey& key);

// The places that the record names, in its order, each relative to the package root.
inline constexpr std::size_t kRecordedFileCount = 4;
inline constexpr const wchar_t* kRecordedPlaces[kRecordedFileCount] = {
    L"Dateien/SHA256SUMS.txt", L"Originalsoftware/SHA256SUMS.txt", L"Anleitung.txt", L"TAVO-Setup.exe"};

struct RecordedFile {
  std::wstring place;  // one of kRecordedPlaces
  std::string digest;  // 64 lower-case hexadecimal characters
};

using Signature = std::array<unsigned char, 64>;  // r and s, 32 bytes each, big-endian (the form CNG takes)

struct PackageRecord {
  std::vector<RecordedFile> files;  // in the order of kRecordedPlaces; a place missing was not there
  std::optional<PackageKey> key;    // with the signature: the key that the signer named
  Signature signature{};
  std::string signed_part;  // the bytes of the record that the signature covers

  [[nodiscard]] const std::string* digest_of(std::wstring_view place) const;
};

// The record's largest size: four lines and a signature fit many times over.
inline constexpr std::size_t kLargestRecord = 4096;

// Reads a record; raises Error(kSignatureInvalid) with the reason why the bytes are not one.
[[nodiscard]] PackageRecord read_package_record(std::string_view bytes);

// The text of a record without a signature.
[[nodiscard]] std::string package_record_text(const std::vector<RecordedFile>& files);

// The part of a signed record that the signature covers: the record's text and the line naming the key.
[[nodiscard]] std::string signed_record_part(const std::string& record_text, const PackageKey& key);
// The whole signed record: that part and the line with the signature.
[[nodiscard]] std::string signed_record_text(const std::string& signed_part, const Signature& signature);

// What is signed: a fixed context text, then the record's signed part, so that a signature that the key made
// for anything else never passes for a package's.
[[nodiscard]] std::string signed_message(std::string_view signed_part);

// Whether `signature` is the key's signature of the record's signed part (ECDSA P-256 with SHA-256): Windows
// CNG, OpenSSL natively. Raises Error(kSignatureInvalid) when the system cannot verify at all.
[[nodiscard]] bool signature_holds(const PackageKey& key, std::string_view signed_part, const Signature& signature);

// The key built into this program (TAVO_PACKAGE_PUBLIC_KEY), or nothing when it was built without one.
[[nodiscard]] std::optional<PackageKey> built_in_package_key();

}  // namespace tavo::verify
