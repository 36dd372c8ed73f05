#include "package/program_signature.hpp"

#include "common/run_log.hpp"
#include "common/utf8.hpp"
#include "fs/file_identity.hpp"
#include "package/package_error.hpp"
#include "package/program_header.hpp"
#include "verify/package_layout.hpp"

namespace tavo::package {
namespace {

constexpr char kSetupProgram[] = "TAVO-Setup.exe";
// What customers meet, by program: the setup runs as the user who starts it, the driver installer elevated, the
// device-check tool as the setup's child.
constexpr char kSetupUnsigned[] =
    "no Authenticode signature: SmartScreen warns customers of an unrecognized app when they start the downloaded "
    "setup, and Windows names no publisher for it";
constexpr char kInstallerUnsigned[] =
    "no Authenticode signature: the elevation consent prompt shows every customer \"Unknown publisher\" for it";
constexpr char kToolUnsigned[] =
    "no Authenticode signature: Windows names no publisher for it, and Smart App Control (Windows 11) may block it";
// Signing changes a program's bytes: a program signed after its manifest or the package's record was made fails
// its line.
constexpr char kSignPayload[] =
    "; sign it with the vendor's code-signing certificate before running manifest --payload: signing changes its "
    "bytes, which the payload manifest lists";
constexpr char kSignSetup[] =
    "; sign it with the vendor's code-signing certificate before running manifest: signing changes its bytes, which "
    "the package's record lists";

bool is_payload_program(const std::string& label, const wchar_t* name) {
  return label == utf8_from_wide(verify::kPayloadFolderName) + "/" + utf8_from_wide(name);
}

}  // namespace

void note_unsigned_program(const fs::InputFile& program, std::string_view head, const std::string& label,
                           ProblemList& problems) {
  const bool tool = is_payload_program(label, verify::kPayloadFileNames[3]);       // the device-check tool
  const bool installer = is_payload_program(label, verify::kPayloadFileNames[5]);  // the driver installer
  if (!tool && !installer && label != kSetupProgram) return;
  fs::Fingerprint opened;
  if (const std::error_code error = program.opening_fingerprint(opened)) {
    throw PackageError("Cannot read input file", run_log::error_text(error));
  }
  if (has_certificate_table(head, opened.size)) return;
  const char* what = tool ? kToolUnsigned : installer ? kInstallerUnsigned : kSetupUnsigned;
  problems.note(label, std::string(what) + (tool || installer ? kSignPayload : kSignSetup));
}

}  // namespace tavo::package
