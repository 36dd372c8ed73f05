#pragma once

#include <string_view>

#include "fs/held_folder.hpp"
#include "fs/path.hpp"

namespace tavo::install {

// Points the folder settings of the installation's "App/Bin/tset.ini" (in the held `staging` folder, read and
// written relative to it, in one rewrite) at the folders the installation will have under `target_dir`, in the
// form that check_editor_folders decided (editor_config_form.hpp) and notes that form in the run log. Raises
// Error "Cannot configure editor" when the file cannot be read or written or a setting cannot be written, its
// reason saying why.
void configure_editor(const fs::HeldFolder& staging, const fs::Path& target_dir);

// Raises Error "Cannot configure editor", the reason naming the cause and the value that caused it, when the
// settings file (or its template) `settings_file` could not name the folders under `target_dir` exactly: the
// file cannot be read (the system's code), or not as text (empty, NUL bytes), a line break in the target would
// split a line of tset.ini, or the file's encoding cannot hold the target in any form that opens it (a narrow
// file on Windows is in the ANSI code page; short names stand in for existing folders it cannot hold). So such a
// target or template is refused before anything is written.
void check_editor_folders(const fs::Path& target_dir, const fs::Path& settings_file);

// Writes `folder` as the value of `key` in `section`: its text with forward slashes and a final "/".
// Raises Error "Cannot configure editor", the reason giving the file and the system's code.
void write_editor_setting(const fs::Path& settings_file, std::wstring_view section, std::wstring_view key,
                          const fs::Path& folder);

}  // namespace tavo::install
