#include "package/package_error.hpp"
#include "package/signing.hpp"

namespace tavo::package {
namespace {

[[noreturn]] void linux_only() {
  throw PackageError("Keys are made and packages signed by the Linux build of the package tool (tavo-package)");
}

}  // namespace

verify::PackageKey make_signing_key(const fs::Path&) { linux_only(); }

SigningKey::SigningKey(const fs::Path&) { linux_only(); }
SigningKey::~SigningKey() = default;
verify::Signature SigningKey::sign(const std::string&) const { linux_only(); }

}  // namespace tavo::package
