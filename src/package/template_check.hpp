#pragma once
// The payload's settings template as the editor's Windows reads it. The setup fills "App/Bin/tset.ini" from it
// through its own INI writer, which reads a file as the Windows profile functions do: as Unicode only when it
// starts with the UTF-16LE byte-order mark FF FE, and as text of the ANSI code page otherwise.

#include <string>
#include <string_view>

#include "fs/path.hpp"
#include "package/problems.hpp"

namespace tavo::package {

// What the template's bytes are to Windows.
struct TemplateVerdict {
  enum class Kind {
    unicode,        // UTF-16LE after its mark: holds any folder name
    ansi,           // 8-bit text without a mark, ASCII or not UTF-8: holds only folders whose letters the code page
                    // holds
    misread,        // the setup takes it, but Windows does not read it as the vendor meant it
    setup_refuses,  // the setup's Windows build refuses it before anything is written ("Cannot configure editor")
  };
  Kind kind = Kind::unicode;
  std::string reason;  // why it is misread or refused
};

TemplateVerdict judge_template(std::string_view bytes);

// Reads the template at `file` and judges it: one that the setup refuses is a refusal of the setup, a misread
// one a problem of `label`, an ANSI one a note. A template that cannot be read is a problem unless one is
// reported for it already (its manifest line).
void check_template(const fs::Path& file, const std::string& label, ProblemList& problems);

}  // namespace tavo::package
