#include "fs/path_forms.hpp"

#include "fs/file_status.hpp"

namespace tavo::fs {

Path absolute_normal_form(const Path& path) {
  if (path.empty()) return path;
  return lexically_normal(absolute(path));
}

Path long_path_form(const Path& path) {
  return Path(long_path_text(lexically_normal(absolute(path)).text()));
}

std::wstring system_path_text(const Path& path) {
  if (path.empty()) return {};
  const Path full = absolute(path);
  // A device ("NUL" becomes "\\.\NUL", a pipe "\\.\pipe\x") is not a file path: it has no long-path form.
  const std::wstring& text = full.text();
  if (text.rfind(L"\\\\.\\", 0) == 0 || text.rfind(L"\\??\\", 0) == 0) return text;
  return long_path_text(lexically_normal(full).text());
}

ShortNameForm short_name_form(const Path& path) {
  const Path full = lexically_normal(absolute(path));
  ShortNameForm form;
  Path existing = full;
  const std::size_t root_end = split_root(full.text()).root_directory_end;
  while (!exists(existing)) {
    const Path up = parent(existing);
    if (up.text().size() < root_end || up == existing) {
      existing = Path();
      break;
    }
    existing = up;
  }
  form.rest = full.text().substr(existing.text().size());
  form.existing = existing;
  form.short_existing = existing.empty() ? existing : detail::short_path_name(existing, form.error);
  return form;
}

}  // namespace tavo::fs
