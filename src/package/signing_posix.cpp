// OpenSSL's EVP interface: the package tool makes keys and signatures, which the low-level EC functions that
// the setup verifies with would make too, but EVP writes and reads PKCS#8 PEM as every other tool does.
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstring>
#include <memory>
#include <optional>

#include "common/system_error.hpp"
#include "fs/filesystem_error.hpp"
#include "fs/input_file.hpp"
#include "fs/text_file.hpp"
#include "package/package_error.hpp"
#include "package/signing.hpp"

namespace tavo::package {
namespace {

struct FreeKey {
  void operator()(EVP_PKEY* key) const noexcept { ::EVP_PKEY_free(key); }
};
struct FreeBio {
  void operator()(BIO* bio) const noexcept { ::BIO_free(bio); }
};
struct FreeContext {
  void operator()(EVP_MD_CTX* context) const noexcept { ::EVP_MD_CTX_free(context); }
};
struct FreeSignature {
  void operator()(ECDSA_SIG* signature) const noexcept { ::ECDSA_SIG_free(signature); }
};
using Key = std::unique_ptr<EVP_PKEY, FreeKey>;

// The library's last error, for a message.
std::string openssl_error() {
  const unsigned long code = ::ERR_get_error();
  ::ERR_clear_error();
  if (code == 0) return "OpenSSL gives no reason";
  char text[256];
  ::ERR_error_string_n(code, text, sizeof text);
  return text;
}

verify::PackageKey public_key_of(EVP_PKEY* key) {
  verify::PackageKey public_key;
  std::size_t size = 0;
  if (::EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, public_key.point.data(),
                                        public_key.point.size(), &size) != 1 ||
      size != public_key.point.size() || public_key.point[0] != 0x04) {
    throw PackageError("Cannot read the public key", openssl_error());
  }
  return public_key;
}

// A PEM file's pass phrase is never asked for: the tool runs in scripts, and a prompt would hang them.
int no_pass_phrase(char*, int, int, void*) { return -1; }

}  // namespace

verify::PackageKey make_signing_key(const fs::Path& private_key_file) {
  const Key key(::EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  if (!key) throw PackageError("Cannot make a key", openssl_error());
  const std::unique_ptr<BIO, FreeBio> pem(::BIO_new(::BIO_s_mem()));
  if (!pem || ::PEM_write_bio_PrivateKey(pem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    throw PackageError("Cannot write the key as PEM", openssl_error());
  }
  char* data = nullptr;
  const long size = BIO_get_mem_data(pem.get(), &data);
  const verify::PackageKey public_key = public_key_of(key.get());

  std::error_code error;
  std::optional<fs::OwnTextFile> file = fs::OwnTextFile::create_private(private_key_file, error);
  if (!file) throw fs::FileSystemError("create", error, private_key_file);
  if ((error = file->write(std::string_view(data, static_cast<std::size_t>(size)))) ||
      (error = file->flush_to_device()) || (error = file->close())) {
    throw fs::FileSystemError("write", error, private_key_file);
  }
  return public_key;
}

SigningKey::SigningKey(const fs::Path& private_key_file) {
  std::optional<fs::InputFile> file = fs::InputFile::open(private_key_file);
  std::optional<std::string> text = file ? file->read_up_to(64 * 1024) : std::nullopt;
  if (!text) throw fs::FileSystemError("read", last_system_error(), private_key_file);
  const std::unique_ptr<BIO, FreeBio> pem(::BIO_new_mem_buf(text->data(), static_cast<int>(text->size())));
  Key key(pem ? ::PEM_read_bio_PrivateKey(pem.get(), nullptr, no_pass_phrase, nullptr) : nullptr);
  if (!key) {
    throw PackageError("Not a signing key",
                       "not a PKCS#8 PEM private key without a pass phrase (" + openssl_error() + ")");
  }
  char group[64] = {};
  std::size_t group_size = 0;
  if (!::EVP_PKEY_is_a(key.get(), "EC") ||
      ::EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &group_size) != 1 ||
      std::strcmp(group, "prime256v1") != 0) {
    throw PackageError("Not a signing key", "not an ECDSA P-256 key: make one with keygen");
  }
  public_key_ = public_key_of(key.get());
  key_ = key.release();
}

SigningKey::~SigningKey() { ::EVP_PKEY_free(static_cast<EVP_PKEY*>(key_)); }

verify::Signature SigningKey::sign(const std::string& signed_part) const {
  const std::string message = verify::signed_message(signed_part);
  const std::unique_ptr<EVP_MD_CTX, FreeContext> context(::EVP_MD_CTX_new());
  unsigned char der[128];
  std::size_t der_size = sizeof der;
  if (!context ||
      ::EVP_DigestSignInit(context.get(), nullptr, ::EVP_sha256(), nullptr, static_cast<EVP_PKEY*>(key_)) != 1 ||
      ::EVP_DigestSign(context.get(), der, &der_size, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1) {
    throw PackageError("Cannot sign", openssl_error());
  }
  const unsigned char* in = der;
  const std::unique_ptr<ECDSA_SIG, FreeSignature> parsed(::d2i_ECDSA_SIG(nullptr, &in, static_cast<long>(der_size)));
  if (!parsed) throw PackageError("Cannot sign", openssl_error());
  verify::Signature signature{};
  if (::BN_bn2binpad(::ECDSA_SIG_get0_r(parsed.get()), signature.data(), 32) != 32 ||
      ::BN_bn2binpad(::ECDSA_SIG_get0_s(parsed.get()), signature.data() + 32, 32) != 32) {
    throw PackageError("Cannot sign", "a signature that does not fit P-256");
  }
  return signature;
}

}  // namespace tavo::package
