#pragma once
// The package as the setup reads it: its folders opened once, at the first check that reads them, and held to
// the end, so that the checks, the link checks and the copies all read the very folders that were checked; and
// the fingerprints of the files that the checks hashed, which the copies hold the files to.

#include <map>
#include <optional>
#include <string>

#include "fs/file_identity.hpp"
#include "fs/held_folder.hpp"
#include "fs/path.hpp"
#include "verify/signed_package.hpp"

namespace tavo::install {

class HeldPackage {
 public:
  // Opens the package folder (the setup program's own); raises FileSystemError "open" when it cannot.
  explicit HeldPackage(const fs::Path& root);

  [[nodiscard]] const fs::HeldFolder& root() const noexcept { return root_; }

  // "Originalsoftware" and "Dateien", never through a link: a link raises Error "Linked source folders are
  // unsupported", a folder that is not there raises Error(missing).
  [[nodiscard]] const fs::HeldFolder& source(const char* missing);
  [[nodiscard]] const fs::HeldFolder& payload(const char* missing);

  // A tree of the original software ("App", "Tavo", "Presets"), opened below the held "Originalsoftware" like
  // the link check takes it: missing or linked, it raises Error "Linked source folders are unsupported"; a file
  // or anything else that is not a folder raises the walk's FileSystemError.
  [[nodiscard]] const fs::HeldFolder& tree(const wchar_t* name);
  // Whether the original software has an entry of that name (links not followed).
  [[nodiscard]] bool has_tree(const wchar_t* name);

  [[nodiscard]] fs::HashedFiles& hashed() noexcept { return hashed_; }

  // Verifies the package's signature under `key` (verify::verify_signed_package) and holds the manifests' bytes
  // that it covered: the manifests' checks then read those, never the files again.
  void verify_signature(const verify::PackageKey& key);
  // The manifest's bytes as signed; null when no signature was verified (the manifest is read from its file).
  [[nodiscard]] const std::string* signed_payload_manifest() const noexcept {
    return signed_ ? &signed_->payload : nullptr;
  }
  [[nodiscard]] const std::string* signed_software_manifest() const noexcept {
    return signed_ ? &signed_->software : nullptr;
  }

 private:
  // `tree`: one of the original software's trees, which the link check walks.
  const fs::HeldFolder& held(const fs::HeldFolder& parent, const std::wstring& key, const wchar_t* name,
                             const char* missing, bool tree = false);

  fs::HeldFolder root_;
  std::map<std::wstring, fs::HeldFolder> folders_;  // by their place in the package
  fs::HashedFiles hashed_;
  std::optional<verify::SignedManifests> signed_;
};

}  // namespace tavo::install
