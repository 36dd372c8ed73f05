#include "package/package_check.hpp"

#include <string>

#include "common/utf8.hpp"
#include "fs/file_status.hpp"
#include "install/package_checks.hpp"
#include "package/package_record.hpp"
#include "package/package_rules.hpp"
#include "verify/manifest.hpp"
#include "verify/package_layout.hpp"

namespace tavo::package {
namespace {

// Whether a failing line says that its folder changed after the manifest was made: a listed file with other
// content, or (in the original software, whose files the manifest follows) one that is gone.
bool changed_after_manifest(const Error& failure, bool payload) {
  const std::string_view message = failure.what();
  if (message == "Payload checksum mismatch" || message == "Bundled software checksum mismatch") return true;
  return !payload && message == "Cannot read input file" && failure.reason() == "missing";
}

// Notes every failing line of one manifest as a problem of the file that the line names, and counts the
// files that are hashed. Where the folder changed after its manifest was made, advises the command that
// makes it again.
class ProblemNotingWatcher final : public verify::LineWatcher {
 public:
  ProblemNotingWatcher(const fs::Path& root, std::wstring_view folder, Progress& progress, ProblemList& problems)
      : folder_(utf8_from_wide(folder)),
        payload_(folder == verify::kPayloadFolderName),
        folder_path_(fs::join(root, std::wstring(folder))),
        progress_(progress),
        problems_(problems) {}

  // The bytes reach the progress as they are hashed.
  void file_hashed(std::uint32_t) override { progress_.hashed_file(); }

  void line_failed(std::uint32_t number, std::string_view name) override {
    const std::string line = utf8_from_wide(verify::kManifestName) + " line " + std::to_string(number);
    problems_.add_setup_refusal(
        name.empty() ? folder_ + "/" + line : folder_ + "/" + std::string(name) + " (" + line + ")",
        message_with_reason(failure()));
    if (changed_after_manifest(failure(), payload_)) advise_manifest_again(folder_path_, payload_, problems_);
  }

 private:
  std::string folder_;
  bool payload_;
  fs::Path folder_path_;
  Progress& progress_;
  ProblemList& problems_;
};

// No entry at all at the path: what the copy's failure means then is plainly that the file is missing.
bool is_missing(const fs::Path& path) {
  try {
    return fs::status(path) == fs::FileType::not_found && !fs::exists(path);
  } catch (const Error&) {
    return false;  // cannot be told: the copy's own failure says it
  }
}

constexpr char kUserGuideMissing[] = "User guide missing: the setup copies it into every installation";

}  // namespace

PackageEntries check_package(const fs::Path& root, Progress& progress, ProblemList& problems) {
  // A folder with neither part of a package is no package: one problem says so, not one per check.
  if (!fs::exists(fs::join(root, verify::kSourceFolderName)) && !fs::exists(fs::join(root, verify::kPayloadFolderName))) {
    problems.add_setup_refusal(utf8_from_wide(root.text()),
                               "Not a setup package: neither Originalsoftware nor Dateien found");
    return {};
  }
  ProblemNotingWatcher payload_lines(root, verify::kPayloadFolderName, progress, problems);
  ProblemNotingWatcher software_lines(root, verify::kSourceFolderName, progress, problems);
  const install::CheckedPackage package{root, fs::join(root, verify::kSourceFolderName), &payload_lines,
                                        &software_lines};
  for (const install::Stage stage : install::kAllStages) {
    install::run_every_step(install::package_checks(package, stage),
                            [&](const install::CheckStep& step, const Error& failure) {
                              // A file found wrong by its manifest line is not reported again by a later
                              // step that would copy it.
                              const std::string file = utf8_from_wide(step.file);
                              if (problems.has_problem_of(file)) return;
                              problems.add_setup_refusal(file, step.file == verify::kUserGuideName &&
                                                                       is_missing(fs::join(root, step.file))
                                                                   ? kUserGuideMissing
                                                                   : message_with_reason(failure));
                            });
  }
  PackageEntries entries = check_package_rules(root, problems);
  check_package_record(root, problems, entries.digests);
  return entries;
}

}  // namespace tavo::package
