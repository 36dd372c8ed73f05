// The fingerprints of the hashed files, kept compact: every place comes back exactly as it was given, whatever
// its characters, and is found as the platform compares names.
#include "fs/file_identity.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavo/build_config.hpp"

namespace tavo::fs {
namespace {

Fingerprint numbered(std::uint64_t n) {
  Fingerprint fingerprint;
  fingerprint.identity = {1, 0, n};
  fingerprint.size = n * 10;
  return fingerprint;
}

TEST(HashedFiles, KeepsEveryPlaceExactlyAndFindsIt) {
  const std::vector<std::wstring> places = {
      L"Originalsoftware/App/Bin/Tavo.exe",
      L"Originalsoftware/Tavo/J\u00fcrgen \u0141\u00f3d\u017a.dat",
      L"Originalsoftware/Tavo/\u65e5\u672c\u8a9e.dat",
      // A letter beyond the BMP (a surrogate pair on Windows), and a lone surrogate: natively the byte of a name
      // that is no UTF-8, on Windows a name that is no UTF-16.
      std::wstring(L"Originalsoftware/Tavo/") + (sizeof(wchar_t) == 4 ? std::wstring(1, wchar_t(0x1F600))
                                                                       : std::wstring(L"\xD83D\xDE00")),
      std::wstring(L"Originalsoftware/Tavo/x") + wchar_t(0xDC80),
  };
  HashedFiles hashed;
  for (std::size_t i = 0; i < places.size(); ++i) hashed.add(places[i], numbered(i + 1));
  for (int i = 0; i < 20000; ++i) hashed.add(L"Originalsoftware/Presets/teil-" + std::to_wstring(i), numbered(100 + i));
  ASSERT_EQ(hashed.size(), places.size() + 20000);

  std::vector<std::wstring> given;
  hashed.for_each([&](const std::wstring& place, const Fingerprint&) { given.push_back(place); });
  EXPECT_EQ(std::vector<std::wstring>(given.begin(), given.begin() + static_cast<long>(places.size())), places);
  EXPECT_EQ(given.back(), L"Originalsoftware/Presets/teil-19999");

  for (std::size_t i = 0; i < places.size(); ++i) {
    const Fingerprint* found = hashed.find(places[i]);
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, numbered(i + 1)) << i;
  }
  EXPECT_EQ(*hashed.find(L"Originalsoftware/Presets/teil-12345"), numbered(100 + 12345));
  EXPECT_EQ(hashed.find(L"Originalsoftware/Presets/teil-20000"), nullptr);
  EXPECT_EQ(hashed.find(L"Originalsoftware/App/Bin"), nullptr);
}

TEST(HashedFiles, ANoteAgainReplacesTheFingerprintAndKeepsThePlaceOnce) {
  HashedFiles hashed;
  hashed.add(L"Dateien/TavoDrv.dll", numbered(1));
  hashed.add(L"Dateien/TavoDrv.dll", numbered(2));
  EXPECT_EQ(hashed.size(), 1u);
  EXPECT_EQ(*hashed.find(L"Dateien/TavoDrv.dll"), numbered(2));
}

TEST(HashedFiles, PlacesAreComparedAsThePlatformComparesNames) {
  HashedFiles hashed;
  hashed.add(L"Originalsoftware/App/Bin/Tavo.exe", numbered(1));
  const Fingerprint* other_case = hashed.find(L"originalsoftware/app/BIN/tavo.EXE");
  const Fingerprint* backslashes = hashed.find(L"Originalsoftware\\App\\Bin\\Tavo.exe");
  if (build_config::windows) {
    ASSERT_NE(other_case, nullptr);
    ASSERT_NE(backslashes, nullptr);
  } else {
    EXPECT_EQ(other_case, nullptr);
    EXPECT_EQ(backslashes, nullptr);
  }
}

}  // namespace
}  // namespace tavo::fs
