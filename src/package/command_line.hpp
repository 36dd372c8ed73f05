#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fs/path.hpp"

namespace tavo::package {

enum class Action { help, manifest, check, release, keygen, sign };

struct Command {
  Action action = Action::help;
  bool payload = false;  // manifest of a payload folder
  fs::Path folder;       // the folder of manifest, the package folder of check, release and sign
  fs::Path archive;      // release only
  fs::Path key;          // the private key file: keygen writes it, sign and release --key read it
};

// Reads the arguments after the program name:
//   manifest [--payload] <folder> | check <package-folder> | release <package-folder> <archive.zip> [--key <file>]
//   | keygen <private key file> | sign <package-folder> --key <file> | --help
// "--help" anywhere asks for the usage. Nothing for any other command line; "release", "keygen" and "sign" only
// where releases are made (the Linux build).
std::optional<Command> read_command_line(const std::vector<std::wstring>& arguments);

// What is wrong with a refused command line, in one line ("unknown command \"pack\""); empty when it is
// not refused.
std::string refusal_text(const std::vector<std::wstring>& arguments);

// The usage text, with the program's name.
std::string usage_text();

// The command line that makes the manifest of `folder` (with "--payload" for a payload folder), to be typed
// into the shell of this build's system: the program's name, the folder quoted where the shell needs it.
std::string manifest_command(const fs::Path& folder, bool payload);

// The same for signing the package at `root` ("--key" with a placeholder for the vendor's key file).
std::string sign_command(const fs::Path& root);

}  // namespace tavo::package
