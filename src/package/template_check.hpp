#pragma once
// The payload's settings template as the editor's Windows reads it. The setup fills "App/Bin/tset.ini" from it
// through the Windows profile functions, which read a file as Unicode only when it starts with the UTF-16LE
// byte-order mark FF FE and as text of the ANSI code page otherwise.

#include <string>
#include <string_view>

#include "fs/path.hpp"
#include "package/problems.hpp"

namespace tavo::package {

// What the template's bytes are to Windows.
struct TemplateVerdict {
  enum class Kind {
    unicode,  // UTF-16LE after its mark: holds any folder name
    ansi,     // 8-bit text without a mark: holds only folders whose letters the code page holds
    refused,  // nothing the editor's Windows reads as the vendor meant it
  };
  Kind kind = Kind::unicode;
  std::string reason;  // why it is refused
};

TemplateVerdict judge_template(std::string_view bytes);

// Reads the template at `file` and judges it: a refused one is a problem of `label`, an ANSI one a note. A
// template that cannot be read is a problem unless one is reported for it already (its manifest line).
void check_template(const fs::Path& file, const std::string& label, ProblemList& problems);

}  // namespace tavo::package
