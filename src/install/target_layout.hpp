#pragma once

#include "fs/held_folder.hpp"
#include "fs/path.hpp"
#include "install/held_package.hpp"
#include "verify/package_layout.hpp"

namespace tavo::install {

// Where each payload file goes in the installation, in the order of verify::kPayloadFileNames.
struct PayloadPlacement {
  const wchar_t* folder;   // in the installation; null: its root
  const wchar_t* renamed;  // the name there when it differs from the payload's
  bool replaces;           // stands where the "App" tree has a file of its own, which is then not copied
};

inline constexpr PayloadPlacement kPayloadPlacements[] = {
    {L"App/Bin", nullptr, true},      // TavoDrv.dll
    {L"App/Bin", nullptr, true},      // tusbshim.dll
    {L"App/Bin", L"tset.ini", true},  // tset-template.ini
    {L"Treiber", nullptr, false},     // device_binding.exe
    {nullptr, nullptr, false},        // TAVO-starten.exe
    {nullptr, nullptr, false},        // TAVO-Treiber-installieren.exe
    {nullptr, nullptr, false},        // TAVO-Treiber-entfernen.exe
};
static_assert(sizeof kPayloadPlacements / sizeof kPayloadPlacements[0] == verify::kPayloadFileCount);

// The folders of the installation that belong to its user.
inline constexpr const wchar_t* kUserFolders[] = {L"Backups", L"Presets", L"Logs"};

// Puts the original software's trees, the payload's files and the user guide from the held package into the
// held staging folder: every file is read relative to its held
// folder, never through a link, and a file that a check hashed is installed only as it was hashed (else Error
// "Bundled software checksum mismatch" or "Payload checksum mismatch").
void fill_staging_folder(HeldPackage& package, const fs::HeldFolder& staging);

// Creates "Backups", "Presets" and "Logs" in the held staging folder (an existing "Presets" folder stays as it
// is; anything else at one of the names is a failure). Raises FileSystemError "create_directory".
void create_user_folders(const fs::HeldFolder& staging);

}  // namespace tavo::install
