#include "package/package_record.hpp"

#include <optional>

#include "common/system_error.hpp"
#include "common/utf8.hpp"
#include "fs/filesystem_error.hpp"
#include "fs/file_status.hpp"
#include "fs/input_file.hpp"
#include "fs/path_forms.hpp"
#include "fs/temporary_file.hpp"
#include "package/command_line.hpp"
#include "verify/package_layout.hpp"
#include "verify/package_signature.hpp"
#include "verify/sha256.hpp"

namespace tavo::package {
namespace {

using verify::kRecordedPlaces;

fs::Path record_path(const fs::Path& root) {
  return fs::join(fs::join(root, verify::kPayloadFolderName), verify::kRecordName);
}

std::string record_label() {
  return utf8_from_wide(std::wstring(verify::kPayloadFolderName) + L"/" + verify::kRecordName);
}

fs::Path place_path(const fs::Path& root, std::wstring_view place) {
  fs::Path path = root;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = place.find(L'/', start);
    path = fs::join(path, std::wstring(place.substr(start, slash - start)));
    if (slash == std::wstring_view::npos) return path;
    start = slash + 1;
  }
}

// Whether a file stands at the place; a status that cannot be read raises, as the file could not be read.
bool is_there(const fs::Path& path) { return fs::status(path) != fs::FileType::not_found; }

std::string last_name(const fs::Path& path) {
  const std::wstring& text = path.text();
  const std::size_t separator = text.find_last_of(L"/\\");
  return utf8_from_wide(separator == std::wstring::npos ? text : text.substr(separator + 1));
}

}  // namespace

std::optional<std::string> read_record(const fs::Path& root) {
  const fs::Path path = record_path(root);
  std::error_code error;
  std::optional<fs::InputFile> file = fs::InputFile::open(path, error);
  if (!file && error == std::errc::no_such_file_or_directory) return std::nullopt;
  std::optional<std::string> bytes = file ? file->read_up_to(verify::kLargestRecord + 1) : std::nullopt;
  if (!bytes) throw fs::FileSystemError("read", file ? last_system_error() : error, path);
  return bytes;
}

std::string package_record_now(const fs::Path& root) {
  std::vector<verify::RecordedFile> files;
  for (const wchar_t* place : kRecordedPlaces) {
    const fs::Path path = place_path(root, place);
    if (!is_there(path)) continue;  // not there yet: `check` names it once it is missing from the record
    files.push_back({place, verify::file_sha256(path)});
  }
  return verify::package_record_text(files);
}

std::optional<WrittenRecord> record_package_after_manifest(const fs::Path& folder) {
  const fs::Path absolute = fs::absolute_normal_form(folder);
  const std::string name = last_name(absolute);
  if (name != utf8_from_wide(verify::kSourceFolderName) && name != utf8_from_wide(verify::kPayloadFolderName)) {
    return std::nullopt;
  }
  const fs::Path root = fs::parent(absolute);
  if (fs::status(fs::join(root, verify::kPayloadFolderName)) != fs::FileType::directory) return std::nullopt;
  WrittenRecord written{record_path(root), false};
  if (const std::optional<std::string> old = read_record(root)) {
    try {
      written.signature_dropped = verify::read_package_record(*old).key.has_value();
    } catch (const Error&) {
      // A record that is no record is replaced all the same.
    }
  }
  fs::replace_file(written.path, package_record_now(root));
  return written;
}

void check_package_record(const fs::Path& root, ProblemList& problems, std::map<std::wstring, std::string>& digests) {
  const std::string label = record_label();
  const std::string again = "  " + manifest_command(fs::join(root, verify::kPayloadFolderName), true);
  std::optional<std::string> bytes;
  problems.check(label, [&] { bytes = read_record(root); });
  if (problems.has_problem_of(label)) return;
  if (!bytes) {
    problems.add(label, "Record missing: nothing says what Anleitung.txt, TAVO-Setup.exe and the manifests were "
                        "when the manifests were made");
    problems.advise("The package's record is written with each manifest; make the payload's manifest again:");
    problems.advise(again);
    return;
  }
  verify::PackageRecord record;
  try {
    record = verify::read_package_record(*bytes);
  } catch (const Error& failure) {
    if (!problems.has_problem_of(label)) problems.add(label, message_with_reason(failure));
    problems.advise("The package's record is written with each manifest; make the payload's manifest again:");
    problems.advise(again);
    return;
  }
  const bool is_signed = record.key.has_value();
  bool changed = false;
  for (const wchar_t* place : kRecordedPlaces) {
    const std::string* listed = record.digest_of(place);
    if (listed != nullptr) digests[place] = *listed;
    const fs::Path path = place_path(root, place);
    const std::string file = utf8_from_wide(place);
    std::string computed;
    problems.check(file, [&] {
      // Missing: the setup's own checks and the root's rules say so.
      if (is_there(path)) computed = verify::file_sha256(path);
    });
    if (computed.empty()) continue;
    if (listed == nullptr) {
      problems.add(file, "Changed after the manifests were made: not in the package's record (" + label + ")");
      changed = true;
    } else if (*listed != computed) {
      problems.add(file, std::string(is_signed ? "Changed after signing" : "Changed after the manifests were made") +
                             ": recorded " + *listed + ", computed " + computed);
      changed = true;
    }
  }
  if (is_signed && !problems.has_problem_of(label)) {
    const std::string id = verify::package_key_id(*record.key);
    bool holds = false;
    problems.check(label, [&] { holds = verify::signature_holds(*record.key, record.signed_part, record.signature); });
    if (!holds && !problems.has_problem_of(label)) {
      problems.add(label, std::string(verify::kSignatureInvalid) +
                              ": the signature does not hold: the record was changed after signing, or the "
                              "signature is damaged; key id " + id);
      changed = true;
    } else if (holds) {
      problems.note(label, "signed by key id " + id + (changed ? ", but files changed after signing" : ""));
    }
  }
  if (!changed) return;
  if (is_signed) {
    problems.advise("The package changed after it was signed. If the changes are meant, run `manifest` and sign "
                    "again:");
    problems.advise(again);
    problems.advise("  " + sign_command(root));
  } else {
    problems.advise("Files changed after the manifests were made. If the changes are meant, make the payload's "
                    "manifest again (it writes the package's record):");
    problems.advise(again);
  }
}

}  // namespace tavo::package
