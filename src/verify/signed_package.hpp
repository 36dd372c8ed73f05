#pragma once
// A package checked against the vendor's signature, as a setup built with the vendor's key checks it before it
// reads any other file of the package: the record, its key and signature, then the two manifests, read whole
// once and held, so that the lines checked afterwards are the very bytes that the signature covered.

#include <string>

#include "fs/file_identity.hpp"
#include "fs/held_folder.hpp"
#include "verify/package_signature.hpp"

namespace tavo::verify {

// The manifests' bytes as the signature covered them.
struct SignedManifests {
  std::string payload;
  std::string software;
};

// The folders of the package that hold what the record names.
struct SignedPackageFolders {
  const fs::HeldFolder& root;
  const fs::HeldFolder& payload;
  const fs::HeldFolder& software;
};

// Verifies the package's record in `folders.payload` against `key` and returns the two manifests it covers.
// The user guide is hashed too, against the record, and its fingerprint noted in `hashed` under its name, so
// that only that content is copied. Raises Error "Package signature invalid" with what was wrong (no record, a
// malformed one, one not signed, signed by another key, a signature that does not hold, a file changed after
// signing), and a missing manifest's own message when a manifest is not there. Every finding goes to the run's
// log with the key ids expected and found.
[[nodiscard]] SignedManifests verify_signed_package(const SignedPackageFolders& folders, const PackageKey& key,
                                                    fs::HashedFiles* hashed);

// The record of the package in `payload`, read whole (at most kLargestRecord bytes and one more); raises
// Error "Package signature invalid" when it is missing or cannot be read.
[[nodiscard]] std::string read_record_bytes(const fs::HeldFolder& payload);

}  // namespace tavo::verify
