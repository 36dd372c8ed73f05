#include "package/command_line.hpp"

#include <algorithm>
#include <string_view>

#include "common/utf8.hpp"
#include "tavo/build_config.hpp"

namespace tavo::package {
namespace {

constexpr const char* kProgramName = build_config::windows ? "TAVO-Paket.exe" : "tavo-package";

bool is_option(const std::wstring& argument) { return argument.size() > 1 && argument[0] == L'-'; }

// The argument as the shell reads it back: as it is when every character is plain, else in quotes (cmd.exe:
// double quotes, which no Windows name holds; POSIX shells: single quotes, each ' in them written '\'').
std::string shell_quoted(const std::string& argument) {
  const bool plain = !argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-./:").find(c) != std::string_view::npos || (build_config::windows && c == '\\');
  });
  if (plain) return argument;
  if (build_config::windows) return "\"" + argument + "\"";
  std::string quoted = "'";
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

namespace {

std::string quoted(const std::wstring& argument) { return "\"" + utf8_from_wide(argument) + "\""; }

// The command of `arguments`, or nothing with `why` saying what was refused.
std::optional<Command> read(const std::vector<std::wstring>& arguments, std::string& why) {
  if (std::find(arguments.begin(), arguments.end(), L"--help") != arguments.end()) return Command{};
  if (arguments.empty()) {
    why = "no command given";
    return std::nullopt;
  }
  const std::wstring& name = arguments[0];
  Command command;
  std::size_t wanted = 1;
  if (name == L"manifest") {
    command.action = Action::manifest;
  } else if (name == L"check") {
    command.action = Action::check;
  } else if (name == L"release" || name == L"keygen" || name == L"sign") {
    if (build_config::windows) {
      why = utf8_from_wide(name) + (name == L"release" ? ": archives are made" : ": keys are made and packages signed") +
            " by the Linux build of the package tool (tavo-package)";
      return std::nullopt;
    }
    command.action = name == L"release" ? Action::release : name == L"keygen" ? Action::keygen : Action::sign;
    wanted = name == L"release" ? 2 : 1;
  } else {
    why = "unknown command " + quoted(name);
    return std::nullopt;
  }

  std::vector<std::wstring> operands;
  for (auto it = arguments.begin() + 1; it != arguments.end(); ++it) {
    if (*it == L"--payload" && command.action == Action::manifest && !command.payload) {
      command.payload = true;
    } else if (*it == L"--key" && (command.action == Action::release || command.action == Action::sign) &&
               command.key.empty()) {
      if (it + 1 == arguments.end() || (it + 1)->empty()) {
        why = utf8_from_wide(name) + ": --key needs the private key file";
        return std::nullopt;
      }
      command.key = fs::Path(*++it);
    } else if (it->empty()) {
      why = utf8_from_wide(name) + ": an empty argument";
      return std::nullopt;
    } else if (is_option(*it)) {
      why = utf8_from_wide(name) + ": unknown option " + quoted(*it);
      return std::nullopt;
    } else {
      operands.push_back(*it);
    }
  }
  if (operands.size() != wanted) {
    const char* needed = command.action == Action::keygen ? ": one key file needed, "
                         : wanted == 1                   ? ": one folder needed, "
                                                         : ": a folder and an archive needed, ";
    why = utf8_from_wide(name) + needed + std::to_string(operands.size()) + " given";
    return std::nullopt;
  }
  if (command.action == Action::sign && command.key.empty()) {
    why = "sign: --key <private key file> needed";
    return std::nullopt;
  }
  if (command.action == Action::keygen) {
    command.key = fs::Path(operands[0]);
    return command;
  }
  command.folder = fs::Path(operands[0]);
  if (command.action == Action::release) command.archive = fs::Path(operands[1]);
  return command;
}

}  // namespace

std::optional<Command> read_command_line(const std::vector<std::wstring>& arguments) {
  std::string why;
  return read(arguments, why);
}

std::string refusal_text(const std::vector<std::wstring>& arguments) {
  std::string why;
  if (read(arguments, why)) return {};
  return why;
}

std::string usage_text() {
  const std::string name = kProgramName;
  std::string text = "Usage:\n"
                     "  " + name + " manifest [--payload] <folder>\n"
                     "      writes <folder>/SHA256SUMS.txt as the setup reads it (--payload: the payload folder)\n"
                     "  " + name + " check <package-folder>\n"
                     "      runs the setup's checks on the package and lists every problem; writes nothing\n";
  if (!build_config::windows) {
    text += "  " + name + " release <package-folder> <archive.zip> [--key <private key file>]\n"
            "      checks the package (signs it first with --key) and, when it passes, writes it into a zip\n"
            "      archive and its SHA-256 into <archive.zip>.sha256\n"
            "  " + name + " keygen <private key file>\n"
            "      makes the vendor's signing key (ECDSA P-256): writes the private key (PKCS#8 PEM, readable by\n"
            "      its owner only, never over a file) and prints the public key that the setup is built with\n"
            "  " + name + " sign <package-folder> --key <private key file>\n"
            "      checks the package and signs its record (Dateien/Signatur.txt)\n";
  }
  text += "  " + name + " --help\n"
          "Exit status: 0 ok, 1 problems found or a failure, 2 command line refused.\n";
  return text;
}

std::string sign_command(const fs::Path& root) {
  return std::string(kProgramName) + " sign " + shell_quoted(utf8_from_wide(root.text())) + " --key <private key file>";
}

std::string manifest_command(const fs::Path& folder, bool payload) {
  return std::string(kProgramName) + " manifest " + (payload ? "--payload " : "") +
         shell_quoted(utf8_from_wide(folder.text()));
}

}  // namespace tavo::package
