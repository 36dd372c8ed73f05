#include <gtest/gtest.h>

#include "package/package_rules.hpp"

namespace tavo::package {
namespace {

using fs::EntryKind;

struct RootCase {
  const wchar_t* name;
  EntryKind kind;
  RootEntry expected;
};

TEST(RootEntryKind, OnlyThePackagesFourAndATestRunsLeftoversBelongAtTheRoot) {
  const RootCase cases[] = {
      {L"TAVO-Setup.exe", EntryKind::file, RootEntry::package_part},
      {L"Anleitung.txt", EntryKind::file, RootEntry::package_part},
      {L"Originalsoftware", EntryKind::folder, RootEntry::package_part},
      {L"Dateien", EntryKind::folder, RootEntry::package_part},
      {L"dateien", EntryKind::folder, RootEntry::package_part},  // the same folder on Windows
      {L"Setup-Ergebnis.txt", EntryKind::file, RootEntry::result_file},
      {L"Ziel.vorbereitung-4711", EntryKind::folder, RootEntry::staging_folder},
      {L"Tessaroll TAVO-x64.vorbereitung-12", EntryKind::folder, RootEntry::staging_folder},
      {L"Setup-Ergebnis.txt", EntryKind::folder, RootEntry::stray},
      {L"Ziel.vorbereitung-4711", EntryKind::file, RootEntry::stray},
      {L"Ziel.vorbereitung-", EntryKind::folder, RootEntry::stray},
      {L"Ziel.vorbereitung-47a", EntryKind::folder, RootEntry::stray},
      {L".vorbereitung-4711", EntryKind::folder, RootEntry::stray},
      {L"SHA256SUMS.txt", EntryKind::file, RootEntry::stray},
      {L"Notizen.txt", EntryKind::file, RootEntry::stray},
      {L"Tessaroll TAVO-x64", EntryKind::folder, RootEntry::stray},
      {L"tavo-setup", EntryKind::file, RootEntry::stray},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    EXPECT_EQ(root_entry_kind({c.name, c.kind}), c.expected);
  }
}

}  // namespace
}  // namespace tavo::package
