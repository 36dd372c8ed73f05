#include "install/editor_config_form.hpp"

#include <string>
#include <vector>

#include "common/error.hpp"
#include "common/run_log.hpp"
#include "fs/path_forms.hpp"

namespace tavo::install {
namespace {

struct Elements {
  std::wstring root;                   // the root name and the root's separator: "C:\", "\\server\share\"
  std::vector<std::wstring> names;     // the folders below it, in order
  std::vector<std::wstring> separators;  // what follows each name ("\" or nothing at the end)
};

Elements elements_of(const std::wstring& text) {
  Elements out;
  std::size_t start = fs::split_root(text).root_directory_end;
  out.root = text.substr(0, start);
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && !fs::is_separator(text[end])) ++end;
    std::size_t after = end;
    while (after < text.size() && fs::is_separator(text[after])) ++after;
    out.names.push_back(text.substr(start, end - start));
    out.separators.push_back(text.substr(end, after - end));
    start = after;
  }
  return out;
}

bool holds(IniEncoding encoding, std::wstring_view text) { return ini_elements(text, encoding).has_value(); }

[[noreturn]] void refuse(IniEncoding encoding, std::wstring_view name, const fs::Path& target_dir,
                         const std::string& why) {
  throw Error("Cannot configure editor", ini_encoding_name(encoding) + " cannot hold " + run_log::quoted(name) +
                                             " of the target " + run_log::quoted(target_dir.text()) + ", " + why);
}

}  // namespace

EditorTargetForm editor_target_form(const fs::Path& target_dir, IniEncoding encoding) {
  if (holds(encoding, target_dir.text())) return {target_dir, false};

  // Only an existing folder has a short name; the held parent keeps the names above it from changing.
  const fs::ShortNameForm found = fs::short_name_form(target_dir);
  const Elements existing = elements_of(found.existing.text());
  const Elements shortened = elements_of(found.short_existing.text());
  const Elements missing = elements_of(found.rest);
  if (!holds(encoding, existing.root)) refuse(encoding, existing.root, target_dir, "the root of its path");
  const bool matching = shortened.root == existing.root && shortened.names.size() == existing.names.size();

  std::wstring form = existing.root;
  bool by_short_names = false;
  for (std::size_t i = 0; i < existing.names.size(); ++i) {
    const std::wstring& name = existing.names[i];
    if (holds(encoding, name)) {
      form += name;
    } else if (matching && shortened.names[i] != name && holds(encoding, shortened.names[i])) {
      form += shortened.names[i];
      by_short_names = true;
    } else if (found.error) {
      refuse(encoding, name, target_dir, "and its short name cannot be had: " + run_log::error_text(found.error));
    } else if (matching && shortened.names[i] != name) {
      refuse(encoding, name, target_dir, "nor its short name " + run_log::quoted(shortened.names[i]));
    } else {
      refuse(encoding, name, target_dir,
             "and the folder has no 8.3 short name (its volume keeps none: ReFS, or 8.3 names turned off)");
    }
    form += existing.separators[i];
  }
  // The rest is joined to the existing part as it was written.
  for (std::size_t i = 0; i < missing.names.size(); ++i) {
    if (!holds(encoding, missing.names[i])) {
      refuse(encoding, missing.names[i], target_dir, "and that folder is still to be made, so it has no short name");
    }
  }
  form += found.rest;
  if (!holds(encoding, form)) refuse(encoding, form, target_dir, "in any form");
  return {fs::Path(std::move(form)), by_short_names};
}

}  // namespace tavo::install
