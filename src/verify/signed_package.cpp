#include "verify/signed_package.hpp"

#include <optional>

#include "common/error.hpp"
#include "common/run_log.hpp"
#include "common/system_error.hpp"
#include "common/utf8.hpp"
#include "fs/input_file.hpp"
#include "fs/link_check_messages.hpp"
#include "verify/package_layout.hpp"
#include "verify/sha256.hpp"

namespace tavo::verify {
namespace {

// A manifest of the largest package a setup can hold in memory; beyond it the package is no package of ours.
constexpr std::size_t kLargestManifest = std::size_t{256} << 20;

// What a support desk tells the user, and the vendor does, whatever the finding.
constexpr char kNextStep[] =
    "Package signature: this package is not as its vendor signed it: get it again from the vendor's own download "
    "(and compare the archive's SHA-256 with the one the vendor publishes); a vendor runs the package tool's check "
    "on it";

[[noreturn]] void refuse(const std::string& why) {
  run_log::note("Package signature: " + why);
  run_log::note(kNextStep);
  throw Error(kSignatureInvalid, why);
}

// The whole file `name` in `folder`, at most `limit` bytes (one more tells that it is larger); nothing when it
// cannot be opened or read, with `error` saying why.
std::optional<std::string> read_whole(const fs::HeldFolder& folder, std::wstring_view name, std::size_t limit,
                                      std::error_code& error) {
  std::optional<fs::InputFile> file = fs::InputFile::open_in(folder, name, error);
  std::optional<std::string> bytes = file ? file->read_up_to(limit + 1) : std::nullopt;
  if (file && !bytes && !(error = last_system_error())) error = std::make_error_code(std::errc::io_error);
  return bytes;
}

std::string place_text(std::wstring_view place) { return utf8_from_wide(place); }

// The record's digest of `place`; a record that does not name it covers nothing there.
const std::string& recorded(const PackageRecord& record, const wchar_t* place) {
  const std::string* digest = record.digest_of(place);
  if (digest == nullptr) refuse("the record names no " + place_text(place));
  return *digest;
}

void compare(const std::string& listed, const std::string& computed, const wchar_t* place) {
  if (listed == computed) return;
  refuse(place_text(place) + " changed after signing: signed " + listed + ", computed " + computed);
}

// A manifest of the package, read whole; its absence is the manifest's own failure, as without a signature.
std::string read_manifest(const fs::HeldFolder& folder, const PackageRecord& record, const wchar_t* place,
                          const char* missing) {
  std::error_code error;
  std::optional<std::string> bytes = read_whole(folder, kManifestName, kLargestManifest, error);
  if (!bytes) {
    if (error == fs::link_met()) throw Error(fs::link_check::linked_entry);
    if (error == std::errc::no_such_file_or_directory) throw Error(missing);
    refuse(place_text(place) + " cannot be read: " + run_log::error_text(error));
  }
  if (bytes->size() > kLargestManifest) refuse(place_text(place) + " is larger than a manifest can be");
  compare(recorded(record, place), bytes_sha256(*bytes), place);
  return std::move(*bytes);
}

}  // namespace

std::string read_record_bytes(const fs::HeldFolder& payload) {
  const std::wstring place = std::wstring(kPayloadFolderName) + L"/" + kRecordName;
  std::error_code error;
  std::optional<std::string> bytes = read_whole(payload, kRecordName, kLargestRecord, error);
  if (!bytes && error == std::errc::no_such_file_or_directory) refuse("not signed: " + place_text(place) + " missing");
  if (!bytes) refuse(place_text(place) + " cannot be read: " + run_log::error_text(error));
  return std::move(*bytes);
}

SignedManifests verify_signed_package(const SignedPackageFolders& folders, const PackageKey& key,
                                      fs::HashedFiles* hashed) {
  const std::string expected = package_key_id(key);
  run_log::note("Package signature: the key built in is " + expected);
  const std::string bytes = read_record_bytes(folders.payload);
  PackageRecord record;
  try {
    record = read_package_record(bytes);
  } catch (const Error& failure) {
    run_log::note("Package signature: " + failure.reason());
    run_log::note(kNextStep);
    throw;
  }
  if (!record.key) refuse("not signed: the record has no signature; key id expected " + expected);
  const std::string found = package_key_id(*record.key);
  if (*record.key != key) refuse("signed by another key: key id expected " + expected + ", found " + found);
  if (!signature_holds(key, record.signed_part, record.signature)) {
    refuse("the signature does not hold: the record was changed after signing, or the signature is damaged; "
           "key id " + found);
  }
  run_log::note("Package signature: signed by key " + found + ", the signature holds");

  SignedManifests manifests;
  manifests.payload = read_manifest(folders.payload, record, kRecordedPlaces[0], "Payload manifest missing");
  manifests.software =
      read_manifest(folders.software, record, kRecordedPlaces[1], "Bundled software manifest missing");

  // The user guide: copied into every installation, so held to the signed content like every listed file.
  std::error_code error;
  std::optional<fs::InputFile> guide = fs::InputFile::open_in(folders.root, kUserGuideName, error);
  if (!guide && error == fs::link_met()) throw Error(fs::link_check::linked_entry);
  if (!guide) refuse(place_text(kUserGuideName) + " cannot be read: " + run_log::error_text(error));
  fs::Fingerprint fingerprint;
  if (hashed != nullptr && (error = guide->opening_fingerprint(fingerprint))) {
    refuse(place_text(kUserGuideName) + " cannot be read: " + run_log::error_text(error));
  }
  compare(recorded(record, kRecordedPlaces[2]), file_sha256(*guide), kRecordedPlaces[2]);
  if (hashed != nullptr) hashed->add(kUserGuideName, fingerprint);
  run_log::note("Package signature: both manifests and Anleitung.txt as signed");
  return manifests;
}

}  // namespace tavo::verify
