#pragma once
// The platform's ECDSA verification on the P-256 curve: Windows CNG, OpenSSL's libcrypto elsewhere.

#include <array>

namespace tavo::verify {

// Whether `signature` (r and s, 32 bytes each, big-endian) signs the SHA-256 `digest` under the key whose
// uncompressed point is `point`. False also for a point that is not on the curve. Raises Error
// "Package signature invalid" when the system's cryptography cannot be used at all.
[[nodiscard]] bool ecdsa_p256_verify(const std::array<unsigned char, 65>& point,
                                     const std::array<unsigned char, 32>& digest,
                                     const std::array<unsigned char, 64>& signature);

}  // namespace tavo::verify
