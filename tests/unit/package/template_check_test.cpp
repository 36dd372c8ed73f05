#include "package/template_check.hpp"

#include <gtest/gtest.h>

#include <string>

#include "install/ini_encoding.hpp"
#include "tavo/build_config.hpp"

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

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

const std::string kText = "[StaticPath]\r\nTavoBackups=C:/old/Backups/\r\n";

struct TemplateCase {
  const char* title;
  std::string bytes;
  Kind kind;
  const char* reason_start;  // of a misread or refused template
};

// Each template as the setup's Windows build takes it: refused before anything is written, taken but misread,
// or taken as meant (ANSI ones with a note).
TEST(TemplateVerdict, EachTemplateAsTheSetupOnWindowsTakesIt) {
  const TemplateCase cases[] = {
      {"UTF-16LE with its mark", "\xFF\xFE" + utf16(kText, true), Kind::unicode, ""},
      {"ASCII", kText, Kind::ansi, ""},
      {"ANSI with letters of a code page", "[A]\r\nB=C:/Gr\xFC\xDF" "e/\r\n", Kind::ansi, ""},
      {"UTF-8 letters beside an ANSI one", "[A]\r\nB=C:/Gr\xC3\xBC\xDF" "e/\r\n", Kind::ansi, ""},
      {"UTF-8 without a mark", "; Gr\xC3\xBC\xC3\x9F" "e\r\n" + kText, Kind::misread,
       "UTF-8 without a byte-order mark, letters beyond ASCII from line 1 on"},
      {"UTF-8 without a mark, letters in a value", "[A]\r\nB=C:/Gr\xC3\xBC\xC3\x9F" "e/\r\n", Kind::misread,
       "UTF-8 without a byte-order mark, letters beyond ASCII from line 2 on"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + kText, Kind::misread, "UTF-8 with a byte-order mark"},
      {"nothing but the UTF-8 mark", "\xEF\xBB\xBF", Kind::misread, "UTF-8 with a byte-order mark"},
      {"UTF-16BE mark before 8-bit text", "\xFE\xFF" + kText, Kind::misread, "UTF-16BE"},
      {"empty", "", Kind::setup_refuses, "empty: not one section"},
      {"nothing but the UTF-16LE mark", "\xFF\xFE", Kind::setup_refuses, "nothing but the byte-order mark"},
      {"UTF-16LE blanks", "\xFF\xFE" + utf16(" \r\n", true), Kind::setup_refuses, "no text but blanks and line ends"},
      {"8-bit blanks", "\r\n\t \r\n", Kind::setup_refuses, "no text but blanks and line ends"},
      {"a NUL in UTF-16LE text", "\xFF\xFE" + utf16("[A]", true) + std::string(2, '\0') + utf16("\r\n", true),
       Kind::setup_refuses, "a NUL character in its UTF-16LE text (unit 3 "},
      {"UTF-16LE without a mark", utf16(kText, true), Kind::setup_refuses, "UTF-16 without a byte-order mark"},
      {"UTF-16BE without a mark", utf16(kText, false), Kind::setup_refuses, "UTF-16 without a byte-order mark"},
      {"UTF-16BE with its mark", "\xFE\xFF" + utf16(kText, false), Kind::setup_refuses, "UTF-16BE"},
      {"a single NUL in 8-bit text", kText + std::string(1, '\0'), Kind::setup_refuses, "NUL bytes in 8-bit text"},
  };
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.title);
    const TemplateVerdict verdict = judge_template(c.bytes);
    EXPECT_EQ(verdict.kind, c.kind) << verdict.reason;
    EXPECT_TRUE(starts_with(verdict.reason, c.reason_start)) << verdict.reason;
    if (c.kind == Kind::unicode || c.kind == Kind::ansi) EXPECT_EQ(verdict.reason, "");
    // The setup's own judgement. Natively it reads the UTF-8 and UTF-16BE marks, which Windows does not.
    if (build_config::windows || !(starts_with(c.bytes, "\xEF\xBB\xBF") || starts_with(c.bytes, "\xFE\xFF"))) {
      const std::optional<std::string> refused = install::ini_text_problem(c.bytes);
      EXPECT_EQ(c.kind == Kind::setup_refuses, refused.has_value()) << refused.value_or("taken");
    }
  }
}

}  // namespace
}  // namespace tavo::package
