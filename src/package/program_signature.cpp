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
constexpr char kUnsigned[] =
    "no Authenticode signature: every customer sees \"Unknown publisher\" for it in the elevation consent prompt "
    "and in SmartScreen's warning; sign it with the vendor's code-signing certificate";
// Signing changes a program's bytes: a payload program signed after its manifest was made fails its line.
constexpr char kBeforeManifest[] =
    " before running manifest --payload: signing changes its bytes, which the payload manifest lists";

bool is_payload_program(const std::string& label, const wchar_t* name) {
  return label == utf8_from_wide(verify::kPayloadFolderName) + "/" + utf8_from_wide(name);
}

}  // namespace

void note_unsigned_program(const fs::InputFile& program, std::string_view head, const std::string& label,
                           ProblemList& problems) {
  const bool payload = is_payload_program(label, verify::kPayloadFileNames[3]) ||  // the device-check tool
                       is_payload_program(label, verify::kPayloadFileNames[5]);    // the driver installer
  if (!payload && label != kSetupProgram) return;
  fs::Fingerprint opened;
  if (const std::error_code error = program.opening_fingerprint(opened)) {
    throw PackageError("Cannot read input file", run_log::error_text(error));
  }
  if (has_certificate_table(head, opened.size)) return;
  problems.note(label, std::string(kUnsigned) + (payload ? kBeforeManifest : ""));
}

}  // namespace tavo::package
