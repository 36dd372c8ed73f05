#pragma once
// The vendor's signing key and the package's signature, made by the package tool (the Linux build: OpenSSL).

#include <string>

#include "fs/path.hpp"
#include "verify/package_signature.hpp"

namespace tavo::package {

// Makes an ECDSA P-256 key pair, writes its private key to `private_key_file` (PKCS#8 PEM, a new file readable
// by its owner only; an existing file is never replaced) and returns the public key.
[[nodiscard]] verify::PackageKey make_signing_key(const fs::Path& private_key_file);

// The private key in `private_key_file` (PKCS#8 PEM, not encrypted, ECDSA P-256), ready to sign.
class SigningKey {
 public:
  explicit SigningKey(const fs::Path& private_key_file);
  ~SigningKey();
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  [[nodiscard]] const verify::PackageKey& public_key() const noexcept { return public_key_; }
  // The signature of the record's signed part (r and s, as the setup verifies it).
  [[nodiscard]] verify::Signature sign(const std::string& signed_part) const;

 private:
  void* key_ = nullptr;  // the library's key
  verify::PackageKey public_key_;
};

}  // namespace tavo::package
