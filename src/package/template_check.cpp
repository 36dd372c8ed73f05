#include "package/template_check.hpp"

#include <algorithm>
#include <optional>

#include "common/utf8.hpp"
#include "fs/input_file.hpp"

namespace tavo::package {
namespace {

// Templates are a few kilobytes; what lies beyond this is not looked at.
constexpr std::size_t kMostBytesRead = std::size_t{1} << 20;

// The setup's own message for a template it refuses.
constexpr char kSetupRefusal[] = "Cannot configure editor";
constexpr char kMisread[] = "Settings template misread on Windows";
constexpr char kSaveAs[] = "; save it as UTF-16LE with its byte-order mark (FF FE) or as ANSI text of the code page";

// NUL bytes at odd offsets in at least a quarter of the byte pairs: UTF-16 text of mostly Latin letters,
// little-endian (or, at even offsets, big-endian).
bool looks_like_utf16(std::string_view bytes, std::size_t first) {
  std::size_t nuls = 0;
  for (std::size_t i = first; i < bytes.size(); i += 2) nuls += bytes[i] == '\0' ? 1 : 0;
  return nuls > 0 && nuls * 4 >= bytes.size() / 2;
}

bool starts_with(std::string_view text, std::string_view prefix) noexcept {
  return text.substr(0, prefix.size()) == prefix;
}

// The blanks and line ends that the setup's reader passes over when it looks for the first section.
bool is_blank(unsigned element) noexcept {
  return element == ' ' || element == '\t' || element == '\r' || element == '\n';
}

TemplateVerdict setup_refusal(std::string reason) { return {TemplateVerdict::Kind::setup_refuses, std::move(reason)}; }
TemplateVerdict misread(std::string reason) { return {TemplateVerdict::Kind::misread, std::move(reason)}; }

// After the UTF-16LE mark: the units as the setup's reader takes them (a last odd byte is no unit).
TemplateVerdict judge_utf16le(std::string_view units) {
  bool text = false;
  std::optional<std::size_t> nul;
  for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
    const unsigned unit = static_cast<unsigned char>(units[i]) | static_cast<unsigned char>(units[i + 1]) << 8;
    if (!is_blank(unit)) text = true;
    if (unit == 0 && !nul) nul = i / 2;
  }
  if (units.size() < 2) return setup_refusal("nothing but the byte-order mark: not one section");
  if (!text) return setup_refusal("no text but blanks and line ends: not one section");
  if (nul) {
    return setup_refusal("a NUL character in its UTF-16LE text (unit " + std::to_string(*nul) +
                         " after the byte-order mark): it ends a line early for every reader");
  }
  return {TemplateVerdict::Kind::unicode, {}};
}

}  // namespace

TemplateVerdict judge_template(std::string_view bytes) {
  // First what the setup refuses, as its Windows build reads the template (install/ini_encoding: no text, or a
  // NUL in it), whichever build of the tool looks: the customers' Windows decides, and there only the UTF-16LE
  // mark is read.
  if (bytes.empty()) return setup_refusal("empty: not one section");
  if (starts_with(bytes, "\xFF\xFE")) return judge_utf16le(bytes.substr(2));
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return is_blank(static_cast<unsigned char>(c)); })) {
    return setup_refusal("no text but blanks and line ends: not one section");
  }
  if (bytes.find('\0') != std::string_view::npos) {
    if (starts_with(bytes, "\xFE\xFF")) {
      return setup_refusal(std::string("UTF-16BE (byte-order mark FE FF): Windows reads only UTF-16LE as Unicode") +
                           kSaveAs);
    }
    if (looks_like_utf16(bytes, 1) || looks_like_utf16(bytes, 0)) {
      return setup_refusal(std::string("UTF-16 without a byte-order mark (NUL in every other byte): Windows reads "
                                       "a file as Unicode only when it starts with the mark FF FE") + kSaveAs);
    }
    return setup_refusal(std::string("NUL bytes in 8-bit text: each ends a line early for every reader") + kSaveAs);
  }

  // The setup takes the rest as ANSI text, whatever it was meant to be.
  if (starts_with(bytes, "\xFE\xFF")) {
    return misread(std::string("UTF-16BE (byte-order mark FE FF): Windows reads only UTF-16LE as Unicode") + kSaveAs);
  }
  if (starts_with(bytes, "\xEF\xBB\xBF")) {
    return misread(std::string("UTF-8 with a byte-order mark (EF BB BF): Windows reads it as ANSI text, the mark as "
                               "part of the first line") + kSaveAs);
  }
  const std::size_t beyond_ascii =
      std::find_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
      bytes.begin();
  // ANSI text whose 8-bit letters happen to form UTF-8 is rare enough: real ANSI text is hardly ever valid UTF-8.
  if (beyond_ascii < bytes.size() && wide_from_utf8_strict(bytes)) {
    const auto line = 1 + std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(beyond_ascii), '\n');
    return misread("UTF-8 without a byte-order mark, letters beyond ASCII from line " + std::to_string(line) +
                   " on: Windows reads it as ANSI text, and the editor shows \"Gr\xC3\xBC\xC3\x9F" "e\" as \"Gr\xC3\x83"
                   "\xC2\xBC\xC3\x83\xC5\xB8" "e\" (code page 1252)" + kSaveAs);
  }
  return {TemplateVerdict::Kind::ansi, {}};
}

void check_template(const fs::Path& file, const std::string& label, ProblemList& problems) {
  std::optional<fs::InputFile> input = fs::InputFile::open(file);
  const std::optional<std::string> bytes = input ? input->read_up_to(kMostBytesRead) : std::nullopt;
  if (!bytes) {
    if (!problems.has_problem_of(label)) problems.add(label, "Cannot read input file");
    return;
  }
  const TemplateVerdict verdict = judge_template(*bytes);
  switch (verdict.kind) {
    case TemplateVerdict::Kind::unicode:
      return;
    case TemplateVerdict::Kind::ansi:
      return problems.note(label, "ANSI text (8-bit, no byte-order mark): the setup can write into it only target "
                                  "folders whose letters the customer's ANSI code page holds; UTF-16LE with its "
                                  "byte-order mark (FF FE) holds every folder name");
    case TemplateVerdict::Kind::misread:
      return problems.add(label, std::string(kMisread) + ": " + verdict.reason);
    case TemplateVerdict::Kind::setup_refuses:
      return problems.add_setup_refusal(label, std::string(kSetupRefusal) + ": " + verdict.reason);
  }
}

}  // namespace tavo::package
