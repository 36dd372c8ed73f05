#pragma once
// How tset.ini names the target folder, so that the editor finds the very folder in the file's own encoding.

#include "fs/path.hpp"
#include "install/ini_encoding.hpp"

namespace tavo::install {

struct EditorTargetForm {
  fs::Path path;             // the target in the form that the settings name it by
  bool by_short_names;       // some of its existing folders are named by their 8.3 short names
};

// The target as given where the settings file's encoding holds it exactly. Else each folder name that the
// encoding cannot hold is replaced by the folder's 8.3 short name (a form that opens the same folder), which
// only folders that exist can have; the names of folders still to be made must be held as they are. The same
// target gives the same form before and after its missing parents are made, as long as the encoding holds
// their names. Raises Error "Cannot configure editor" when no exact form exists, the reason naming the folder
// and why. Raises FileSystemError "absolute" or "exists" when the folders cannot be looked at.
EditorTargetForm editor_target_form(const fs::Path& target_dir, IniEncoding encoding);

}  // namespace tavo::install
