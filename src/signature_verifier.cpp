// The platform's signature verification, linked into the programs that may verify a package's signature: the
// package tool, a setup built with the vendor's key, the tests.
#include "verify/ecdsa_p256.hpp"
#include "verify/known_digests.hpp"

namespace tavo::verify {

extern const SignatureVerifier signature_verifier = &ecdsa_p256_verify;

}  // namespace tavo::verify
