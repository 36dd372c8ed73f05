#include "common/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {
namespace {

TEST(Utf8FromWide, EncodesEveryCodePointAndOnlyThose) {
  EXPECT_EQ(utf8_from_wide(L"Gr\u00FC\u00DFe \u20AC"), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
  EXPECT_EQ(utf8_from_wide(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");  // a lone surrogate
  std::wstring astral;  // U+1F600 as the platform's wide text holds it
  if constexpr (sizeof(wchar_t) == 2) {
    append_utf16(astral, 0x1F600);
  } else {
    astral.push_back(static_cast<wchar_t>(0x1F600));
  }
  EXPECT_EQ(utf8_from_wide(astral), "\xF0\x9F\x98\x80");
  if constexpr (sizeof(wchar_t) == 4) {
    // A 32-bit wchar_t can hold values that no UTF-8 sequence stands for.
    EXPECT_EQ(utf8_from_wide(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8_from_wide(std::wstring(1, static_cast<wchar_t>(0x7FFFFFFF))), "\xEF\xBF\xBD");
  }
}

TEST(Utf8FromWide, BytesThatWereNoUtf8ComeBackUnchanged) {
  const std::string name = "Gr\xFC\xDF" "e \xC3\xBC";  // Latin-1 bytes beside UTF-8
  EXPECT_EQ(utf8_from_wide(wide_from_utf8(name)), name);
  EXPECT_EQ(wide_from_utf8_strict(name), std::nullopt);
}

// Each value as UTF-8's scheme writes it, whether or not it is a code point: the compact places of the hashed
// files are these bytes, unit by unit, and read back by the same scheme.
TEST(AppendUtf8Scheme, WritesEveryValueInOneToFourBytes) {
  const struct {
    std::uint32_t value;
    std::string bytes;
  } cases[] = {
      {0x00, std::string(1, '\0')},
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xFC, "\xC3\xBC"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xD800, "\xED\xA0\x80"},  // surrogates and the escaped bytes as any other value
      {0xDBFF, "\xED\xAF\xBF"},
      {0xDC00, "\xED\xB0\x80"},
      {0xDC7F, "\xED\xB1\xBF"},
      {0xDC80, "\xED\xB2\x80"},
      {0xDCFF, "\xED\xB3\xBF"},
      {0xDD00, "\xED\xB4\x80"},
      {0xDFFF, "\xED\xBF\xBF"},
      {0xE000, "\xEE\x80\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xF4\x90\x80\x80"},
      {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
  };
  for (const auto& c : cases) {
    std::string out = "<";
    append_utf8_scheme(out, c.value);
    EXPECT_EQ(out, "<" + c.bytes) << std::hex << c.value;
  }
}

// Wide text as UTF-8 at every length's boundary, and what has no UTF-8 form: a lone surrogate becomes U+FFFD,
// U+DC80..U+DCFF the byte it stands for; on Windows a surrogate pair is one code point, natively two lone ones.
TEST(Utf8FromWide, TableOfBoundariesSurrogatesAndEscapedBytes) {
  const bool utf16 = sizeof(wchar_t) == 2;
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::vector<std::uint32_t> units;
    std::string utf8;
  } cases[] = {
      {{}, ""},
      {{0x41, 0x7F}, "A\x7F"},
      {{0x80, 0x7FF}, "\xC2\x80\xDF\xBF"},
      {{0x800, 0xD7FF}, "\xE0\xA0\x80\xED\x9F\xBF"},
      {{0xE000, 0xFFFF}, "\xEE\x80\x80\xEF\xBF\xBF"},
      {{0xD800}, fffd},
      {{0xDBFF, 0x41}, fffd + "A"},  // a high surrogate without its low one
      {{0xDC00}, fffd},
      {{0xDC7F}, fffd},
      {{0xDC80}, "\x80"},
      {{0xDCFF}, "\xFF"},
      {{0xDD00}, fffd},
      {{0xDFFF}, fffd},
      {{0x41, 0xDCC3, 0xDCBC, 0x42}, "A\xC3\xBC" "B"},  // escaped bytes that happen to form UTF-8
      {{0xDC00, 0xD800}, fffd + fffd},  // low before high: no pair
      {{0xD800, 0xD800, 0xDC00}, fffd + (utf16 ? "\xF0\x90\x80\x80" : fffd + fffd)},
      {{0xD83D, 0xDE00}, utf16 ? "\xF0\x9F\x98\x80" : fffd + fffd},
      {{0xDBFF, 0xDFFF}, utf16 ? "\xF4\x8F\xBF\xBF" : fffd + fffd},
      {{0xD800, 0xDC80}, utf16 ? "\xF0\x90\x82\x80" : fffd + "\x80"},  // natively an escaped byte
  };
  for (const auto& c : cases) {
    std::wstring wide;
    for (const std::uint32_t unit : c.units) wide.push_back(static_cast<wchar_t>(unit));
    EXPECT_EQ(utf8_from_wide(wide), c.utf8) << ::testing::PrintToString(c.units);
  }
  if constexpr (sizeof(wchar_t) == 4) {
    const struct {
      std::uint32_t value;
      std::string utf8;
    } code_points[] = {{0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"}, {0x110000, fffd}};
    for (const auto& c : code_points) {
      EXPECT_EQ(utf8_from_wide(std::wstring(1, static_cast<wchar_t>(c.value))), c.utf8) << std::hex << c.value;
    }
  }
}

TEST(AppendUtf16, SplitsCodePointsAboveTheBasicPlane) {
  std::wstring units;
  append_utf16(units, 0x41);
  append_utf16(units, 0x10000);
  append_utf16(units, 0x10FFFF);
  const std::wstring expected = {L'A', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDC00),
                                 static_cast<wchar_t>(0xDBFF), static_cast<wchar_t>(0xDFFF)};
  EXPECT_EQ(units, expected);
}

}  // namespace
}  // namespace tavo
