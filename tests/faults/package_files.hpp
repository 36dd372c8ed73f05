#pragma once
// The files of a test package, written and read back whole, for the fault walks.

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "common/utf8.hpp"
#include "fs/path.hpp"
#include "reference_sha256.hpp"
#include "driver_fixtures.hpp"
#include "support/test_support.hpp"
#include "support/windows_program.hpp"

namespace tavo::test {

using Files = std::map<std::string, std::string>;  // path below a folder (UTF-8, "/") -> bytes

// Every file below `root`.
inline Files files_below(const fs::Path& root) {
  Files files;
  const std::filesystem::path base = std_path(root);
  if (!std::filesystem::exists(base)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
    if (!entry.is_regular_file()) continue;
    files[entry.path().lexically_relative(base).generic_u8string()] = read_file(from_std(entry.path()));
  }
  return files;
}

// Every entry below `root` with what it is: "folder <mode>", "file <mode> <bytes>", "link <target>" or
// "other": a tree compared this way differs in a folder, a mode or a link, not only in a file's bytes. The mode
// is the permission bits in octal (on Windows the read-only attribute's reading of them).
inline Files entries_below(const fs::Path& root) {
  Files entries;
  const std::filesystem::path base = std_path(root);
  if (!std::filesystem::exists(std::filesystem::symlink_status(base))) return entries;
  const auto mode = [](const std::filesystem::file_status& status) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(status.permissions()) & 07777u);
    return std::string(text);
  };
  for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
    const std::filesystem::file_status status = entry.symlink_status();
    std::string& description = entries[entry.path().lexically_relative(base).generic_u8string()];
    if (std::filesystem::is_symlink(status)) {
      description = "link " + std::filesystem::read_symlink(entry.path()).generic_u8string();
    } else if (std::filesystem::is_directory(status)) {
      description = "folder " + mode(status);
    } else if (std::filesystem::is_regular_file(status)) {
      description = "file " + mode(status) + ' ' + read_file(from_std(entry.path()));
    } else {
      description = "other";
    }
  }
  return entries;
}

// The seven payload files, with the patched driver DLL's bytes.
inline Files payload_files(const std::string& patched_dll) {
  return {{"TavoDrv.dll", patched_dll},
          {"tusbshim.dll", "MZ shim"},
          {"tset-template.ini", "[StaticPath]\r\nTavo=C:/old/\r\n"},
          {"device_binding.exe", windows_program("check")},
          {"TAVO-starten.exe", windows_program("start", true)},
          {"TAVO-Treiber-installieren.exe", windows_program("install")},
          {"TAVO-Treiber-entfernen.exe", windows_program("remove")}};
}

// Writes the files below `folder` and their "SHA256SUMS.txt" as the setup reads it.
inline void write_files_with_manifest(const fs::Path& folder, const Files& files) {
  std::string manifest;
  for (const auto& [rel, bytes] : files) {
    write_file(fs::join(folder, wide_from_utf8(rel)), bytes);
    manifest += verify::test::reference_sha256(bytes) + "  " + rel + "\n";
  }
  write_file(fs::join(folder, L"SHA256SUMS.txt"), manifest);
}

// The package's record as the package tool writes it with each manifest: the digests of those of its four files
// that are there.
inline void write_package_record(const fs::Path& root) {
  std::string record = "TAVO-Setup package record 1\n";
  for (const char* place : {"Dateien/SHA256SUMS.txt", "Originalsoftware/SHA256SUMS.txt", "Anleitung.txt", "TAVO-Setup.exe"}) {
    const std::filesystem::path path = std_path(root) / std::filesystem::u8path(place);
    if (std::filesystem::is_regular_file(path)) {
      record += verify::test::reference_sha256(read_file(from_std(path))) + "  " + place + "\n";
    }
  }
  write_file(fs::join(root, L"Dateien/Signatur.txt"), record);
}

// A whole package below `root` ("Originalsoftware" with `software_count` files (at least 6) in "App", "Tavo" and
// "Presets", "Dateien" with the seven payload files, both manifests, "Anleitung.txt", the package's record); its payload into
// `payload`. False when the test program does not know the fixture driver DLLs' digests.
inline bool write_test_package(const fs::Path& root, Files& payload, std::size_t software_count = 100) {
  const auto original = verify::test::original_driver_dll_bytes();
  const auto patched = verify::test::patched_driver_dll_bytes();
  if (!original || !patched) return false;
  Files software = {{"App/Bin/Tavo.exe", "MZ editor"}, {"App/Bin/TavoDrv.dll", *original},
                    {"App/Bin/tset.ini", "[Old]\r\n"},    {"Tavo/Liesmich.txt", "TAVO 1.1\n"},
                    {"Presets/Werk/Bass.tvp", "bass"}};
  for (int i = 0; software.size() < software_count; ++i) {
    software["Tavo/Samples/teil-" + std::to_string(i) + ".dat"] = std::string(100 + i, static_cast<char>('a' + i % 26));
  }
  payload = payload_files(*patched);
  write_files_with_manifest(fs::join(root, L"Originalsoftware"), software);
  write_files_with_manifest(fs::join(root, L"Dateien"), payload);
  write_file(fs::join(root, L"Anleitung.txt"), "Anleitung\r\n");
  write_package_record(root);
  return true;
}

}  // namespace tavo::test
