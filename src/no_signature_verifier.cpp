// A setup built without the vendor's key verifies no signature: nothing of the curve's code is linked into it.
#include "verify/known_digests.hpp"

namespace tavo::verify {

extern const SignatureVerifier signature_verifier = nullptr;

}  // namespace tavo::verify
