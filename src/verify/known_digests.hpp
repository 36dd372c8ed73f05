#pragma once

#include <array>
#include <string_view>

namespace tavo::verify {

// The two known builds of the instrument's driver DLL, as file_sha256 writes digests; every check of the
// driver DLL reads them here. They are chosen when a program is linked (src/driver_digests.cpp.in): the
// shipped programs get the configured digests, the test programs those of the fixture DLLs.
extern const std::string_view original_driver_dll_sha256;
extern const std::string_view patched_driver_dll_sha256;

// The vendor's public key in its one-line form ("ecdsa-p256:04..."), chosen at the link like the digests: empty
// in a program built without one, which then takes a package's record as no proof and verifies no signature.
extern const std::string_view package_public_key;

// The platform's ECDSA P-256 verification (ecdsa_p256.hpp), linked in where a program may verify a signature:
// a setup built without a key has none (null), which keeps the curve's code, megabytes of libcrypto natively,
// out of it.
using SignatureVerifier = bool (*)(const std::array<unsigned char, 65>& point,
                                   const std::array<unsigned char, 32>& digest,
                                   const std::array<unsigned char, 64>& signature);
extern const SignatureVerifier signature_verifier;

}  // namespace tavo::verify
