#include "package/template_check.hpp"

#include <optional>

#include "fs/input_file.hpp"

namespace tavo::package {
namespace {

// Templates are a few kilobytes; what lies beyond this is not looked at.
constexpr std::size_t kMostBytesRead = std::size_t{1} << 20;

constexpr char kRefused[] = "Settings template unreadable on Windows";
constexpr char kSaveAs[] = "; save it as UTF-16LE with its byte-order mark (FF FE) or as ANSI text";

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

}  // namespace

TemplateVerdict judge_template(std::string_view bytes) {
  using Kind = TemplateVerdict::Kind;
  if (bytes.empty()) return {Kind::refused, "empty: the editor's settings would hold nothing of the vendor's"};
  // The marks as the customers' Windows reads them, whichever build of the tool looks: the setup's own reader
  // follows the platform it runs on.
  if (starts_with(bytes, "\xFF\xFE")) {
    if (bytes.size() == 2) return {Kind::refused, "empty: nothing but the byte-order mark"};
    return {Kind::unicode, {}};
  }
  if (starts_with(bytes, "\xFE\xFF")) {
    return {Kind::refused, std::string("UTF-16BE (byte-order mark FE FF): Windows reads only UTF-16LE as Unicode") +
                               kSaveAs};
  }
  if (starts_with(bytes, "\xEF\xBB\xBF")) {
    return {Kind::refused,
            std::string("UTF-8 with a byte-order mark (EF BB BF): Windows reads it as ANSI text, the mark as part "
                        "of the first line") + kSaveAs};
  }
  if (bytes.find('\0') == std::string_view::npos) return {Kind::ansi, {}};
  if (looks_like_utf16(bytes, 1) || looks_like_utf16(bytes, 0)) {
    return {Kind::refused, std::string("UTF-16 without a byte-order mark (NUL in every other byte): Windows reads "
                                       "a file as Unicode only when it starts with the mark FF FE") + kSaveAs};
  }
  return {Kind::refused, std::string("NUL bytes in 8-bit text") + kSaveAs};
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
    case TemplateVerdict::Kind::refused:
      return problems.add(label, std::string(kRefused) + ": " + verdict.reason);
  }
}

}  // namespace tavo::package
