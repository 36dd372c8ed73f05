// OpenSSL's own SHA-256 functions, not its EVP interface: they are deprecated beside EVP but kept in OpenSSL 3,
// and linked statically they bring only the algorithm (with its processor-specific code), where EVP brings the
// whole provider framework: about 2 MiB more of the setup's memory, for a digest that nothing may configure.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include "verify/sha256_engine.hpp"

namespace tavo::verify {
namespace {

// Nothing to open and nothing that can fail: the algorithm is always there.
class OpenSslSha256 final : public Sha256Engine {
 public:
  bool open_provider() noexcept override { return true; }

  bool create_hash() noexcept override { return ::SHA256_Init(&context_) == 1; }

  bool hash_data(const unsigned char* data, std::size_t size) noexcept override {
    return ::SHA256_Update(&context_, data, size) == 1;
  }

  bool finish_hash(unsigned char (&digest)[sha256_digest_size]) noexcept override {
    return ::SHA256_Final(digest, &context_) == 1;
  }

 private:
  SHA256_CTX context_{};
};

}  // namespace

std::unique_ptr<Sha256Engine> make_platform_sha256_engine() { return std::make_unique<OpenSslSha256>(); }

}  // namespace tavo::verify
