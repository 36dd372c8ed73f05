#include "package/template_check.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavo::package {
namespace {

using Kind = TemplateVerdict::Kind;

// Text as UTF-16 bytes of either order, without a mark.
std::string utf16(const std::string& ascii, bool little_endian) {
  std::string bytes;
  for (const char c : ascii) {
    bytes += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return bytes;
}

const std::string kText = "[StaticPath]\r\nTavoBackups=C:/old/Backups/\r\n";

struct TemplateCase {
  const char* title;
  std::string bytes;
  Kind kind;
  const char* reason_start;  // of a refused template
};

TEST(TemplateVerdict, OnlyWhatWindowsReadsAsMeantPasses) {
  const TemplateCase cases[] = {
      {"UTF-16LE with its mark", "\xFF\xFE" + utf16(kText, true), Kind::unicode, ""},
      {"ANSI", kText, Kind::ansi, ""},
      {"ANSI with letters of a code page", "[A]\r\nB=C:/Gr\xFC\xDF" "e/\r\n", Kind::ansi, ""},
      {"UTF-8 without a mark", "[A]\r\nB=C:/Gr\xC3\xBC\xC3\x9F" "e/\r\n", Kind::ansi, ""},
      {"empty", "", Kind::refused, "empty"},
      {"nothing but the UTF-16LE mark", "\xFF\xFE", Kind::refused, "empty"},
      {"UTF-16LE without a mark", utf16(kText, true), Kind::refused, "UTF-16 without a byte-order mark"},
      {"UTF-16BE without a mark", utf16(kText, false), Kind::refused, "UTF-16 without a byte-order mark"},
      {"UTF-16BE with its mark", "\xFE\xFF" + utf16(kText, false), Kind::refused, "UTF-16BE"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + kText, Kind::refused, "UTF-8 with a byte-order mark"},
      {"a single NUL in 8-bit text", kText + std::string(1, '\0'), Kind::refused, "NUL bytes in 8-bit text"},
  };
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.title);
    const TemplateVerdict verdict = judge_template(c.bytes);
    EXPECT_EQ(verdict.kind, c.kind) << verdict.reason;
    EXPECT_EQ(verdict.reason.rfind(c.reason_start, 0), 0u) << verdict.reason;
    if (c.kind != Kind::refused) EXPECT_EQ(verdict.reason, "");
  }
}

}  // namespace
}  // namespace tavo::package
