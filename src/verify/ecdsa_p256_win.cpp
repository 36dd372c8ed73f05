#include <windows.h>
// bcrypt.h needs the types of windows.h.
#include <bcrypt.h>

#include <cstring>
#include <vector>

#include "common/error.hpp"
#include "verify/cng_handles_win.hpp"
#include "verify/ecdsa_p256.hpp"
#include "verify/package_signature.hpp"

namespace tavo::verify {

// CNG takes the key as a BCRYPT_ECCPUBLIC_BLOB (the header, then X and Y) and the signature as r and s side by
// side, which is the form the record holds; it verifies a digest, not the message.
bool ecdsa_p256_verify(const std::array<unsigned char, 65>& point, const std::array<unsigned char, 32>& digest,
                       const std::array<unsigned char, 64>& signature) {
  UniqueAlgorithmProvider provider;
  if (::BCryptOpenAlgorithmProvider(out_param(provider), BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) < 0) {
    throw Error(kSignatureInvalid, "CNG's ECDSA P-256 is unavailable");
  }
  std::vector<unsigned char> blob(sizeof(BCRYPT_ECCKEY_BLOB) + 64);
  BCRYPT_ECCKEY_BLOB header{};
  header.dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
  header.cbKey = 32;
  std::memcpy(blob.data(), &header, sizeof header);
  std::memcpy(blob.data() + sizeof header, point.data() + 1, 64);  // X and Y, without the leading 0x04
  UniqueKey key;
  // A point that is not on the curve is refused here.
  if (::BCryptImportKeyPair(provider.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, out_param(key), blob.data(),
                            static_cast<ULONG>(blob.size()), 0) < 0) {
    return false;
  }
  const NTSTATUS status = ::BCryptVerifySignature(key.get(), nullptr, const_cast<PUCHAR>(digest.data()),
                                                  static_cast<ULONG>(digest.size()),
                                                  const_cast<PUCHAR>(signature.data()),
                                                  static_cast<ULONG>(signature.size()), 0);
  // STATUS_INVALID_SIGNATURE, or any other failure: no proof either way, so not valid.
  return status >= 0;
}

}  // namespace tavo::verify
