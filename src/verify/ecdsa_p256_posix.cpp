// OpenSSL's own EC functions, not its EVP interface, for the reason sha256_posix.cpp gives: linked statically
// they bring the curve's arithmetic alone, not the provider framework, and nothing may configure them.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/obj_mac.h>

#include <memory>

#include "common/error.hpp"
#include "verify/ecdsa_p256.hpp"
#include "verify/package_signature.hpp"

namespace tavo::verify {
namespace {

struct FreeKey {
  void operator()(EC_KEY* key) const noexcept { ::EC_KEY_free(key); }
};
struct FreeSignature {
  void operator()(ECDSA_SIG* signature) const noexcept { ::ECDSA_SIG_free(signature); }
};
struct FreeNumber {
  void operator()(BIGNUM* number) const noexcept { ::BN_free(number); }
};

}  // namespace

bool ecdsa_p256_verify(const std::array<unsigned char, 65>& point, const std::array<unsigned char, 32>& digest,
                       const std::array<unsigned char, 64>& signature) {
  const std::unique_ptr<EC_KEY, FreeKey> key(::EC_KEY_new_by_curve_name(NID_X9_62_prime256v1));
  if (!key) throw Error(kSignatureInvalid, "OpenSSL's P-256 curve is unavailable");
  EC_KEY* raw_key = key.get();
  // o2i_ECPublicKey checks that the point lies on the curve.
  const unsigned char* in = point.data();
  if (::o2i_ECPublicKey(&raw_key, &in, static_cast<long>(point.size())) == nullptr) return false;

  std::unique_ptr<BIGNUM, FreeNumber> r(::BN_bin2bn(signature.data(), 32, nullptr));
  std::unique_ptr<BIGNUM, FreeNumber> s(::BN_bin2bn(signature.data() + 32, 32, nullptr));
  const std::unique_ptr<ECDSA_SIG, FreeSignature> parsed(::ECDSA_SIG_new());
  if (!r || !s || !parsed || ::ECDSA_SIG_set0(parsed.get(), r.get(), s.get()) != 1) {
    throw Error(kSignatureInvalid, "OpenSSL cannot hold a signature");
  }
  (void)r.release();  // the signature owns both now
  (void)s.release();
  // 1: valid; 0: not this key's signature of the digest; -1: an error (a zero r or s among them).
  return ::ECDSA_do_verify(digest.data(), static_cast<int>(digest.size()), parsed.get(), key.get()) == 1;
}

}  // namespace tavo::verify
