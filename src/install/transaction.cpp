#include "install/transaction.hpp"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "common/progress.hpp"
#include "common/run_log.hpp"
#include "sys/this_process.hpp"
#include "fs/containment.hpp"
#include "fs/durability.hpp"
#include "fs/file_operations.hpp"
#include "fs/file_status.hpp"
#include "fs/folder_sizes.hpp"
#include "fs/filesystem_error.hpp"
#include "fs/held_folder.hpp"
#include "fs/path_forms.hpp"
#include "install/editor_config.hpp"
#include "install/finalize.hpp"
#include "install/held_package.hpp"
#include "install/installation_contents.hpp"
#include "install/installation_marker.hpp"
#include "install/installation_names.hpp"
#include "install/package_checks.hpp"
#include "install/refused_folder.hpp"
#include "install/space_needed.hpp"
#include "install/staging_folder.hpp"
#include "install/target_layout.hpp"
#include "verify/package_layout.hpp"

namespace tavo::install {

namespace {

// Runs `work` as a step of the run (run_log::Step) and gives back what it gives.
template <typename Work>
decltype(auto) in_step(const char* name, Work&& work) {
  const run_log::Step step(name);
  return work();
}

// The target's parent, held: the folders that were missing are created relative to the nearest one that was
// there, which is the one the containment is judged on.
struct TargetParent {
  fs::HeldFolder folder;
  std::vector<std::wstring> missing;  // below `folder`, the topmost first
};

TargetParent hold_target_parent(const fs::Path& target_dir) {
  TargetParent parent;
  const fs::Path path = fs::parent(target_dir);
  if (const std::error_code error = fs::hold_nearest_existing(path, parent.folder, parent.missing)) {
    throw fs::FileSystemError("create_directories", error, path);
  }
  return parent;
}

// Returns when the existing target is this installation, complete; refuses it otherwise, and never touches it.
// The marker is read first, then what the installation must hold, and only then the driver DLLs' digests, so
// that a deleted part is named as missing rather than met as a file that cannot be read.
void accept_existing_target(const fs::Path& target_dir, const fs::Path& payload_dir, const fs::HashedFiles& hashed) {
  std::string why;
  const std::optional<std::string> version = marker_version(target_dir);
  const bool current = version == kVersionTag;
  if (!version) {
    why = "no installation marker " + run_log::quoted(kMarkerName) + ": not an installation of this package";
  } else if (!current) {
    why = "the installation of another version: its marker says " + run_log::quoted_utf8(*version) +
          ", this package installs " + run_log::quoted_utf8(kVersionTag);
  } else {
    fs::HeldFolder target;
    if (const std::error_code error = fs::HeldFolder::open(fs::absolute_normal_form(target_dir), target)) {
      throw fs::FileSystemError("open", error, target_dir);
    }
    const std::vector<MissingEntry> missing = missing_installation_entries(target, hashed);
    constexpr std::size_t kNamed = 50;  // enough to tell what was deleted; the count says the rest
    for (std::size_t i = 0; i < missing.size() && i < kNamed; ++i) {
      run_log::note("Existing target: " + run_log::quoted(missing[i].place) + " " + missing[i].why);
    }
    if (missing.size() > kNamed) {
      run_log::note("Existing target: " + std::to_string(missing.size() - kNamed) + " more entries not as they must be");
    }
    if (!missing.empty()) {
      why = std::to_string(missing.size()) + (missing.size() == 1 ? " entry" : " entries") +
            " of the installation missing or not as they must be, the first " + run_log::quoted(missing[0].place);
    } else if (has_current_driver_dlls(target_dir, payload_dir, why)) {
      run_log::note("The target already holds this installation: left as it is");
      return;
    }
  }
  run_log::note("The target exists and is not this installation: " + why);
  if (!current) {
    run_log::note("What the user can do: choose another folder with --target, or rename the existing folder and "
                  "run the setup again; its Presets and Backups stay the user's, to be copied into the new "
                  "installation");
  }
  throw Error("Destination exists and will not be overwritten", why);
}

// Says in the log, when the run fails after the staging folder was made, that it stays and what it is.
class StagingLeftBehind {
 public:
  explicit StagingLeftBehind(fs::Path path) : path_(std::move(path)), exceptions_(std::uncaught_exceptions()) {}
  StagingLeftBehind(const StagingLeftBehind&) = delete;
  StagingLeftBehind& operator=(const StagingLeftBehind&) = delete;
  // The rename has happened: the staging folder is no more.
  void renamed() noexcept { exceptions_ = -1; }
  ~StagingLeftBehind() {
    if (exceptions_ >= 0 && std::uncaught_exceptions() > exceptions_) {
      run_log::note("The staging folder " + run_log::quoted(path_.text()) +
                    ", where it is left, holds nothing of the user's, only what this run copied: it may be deleted");
    }
  }

 private:
  fs::Path path_;
  int exceptions_;
};

// A held parent can still be renamed by others (natively), and a link on the way can be changed: the target as
// the user was shown it must lead to the installation, or the run has not done what it said.
void confirm_target(const fs::Path& target_dir, const fs::FileIdentity& built, const fs::HeldFolder& parent,
                    std::wstring_view target_name) {
  fs::FileIdentity found;
  // In the form handed to the system, as a program the user starts would reach it; asking only for its identity,
  // so that a scanner or a synchronising client looking at the new target meanwhile is no obstacle.
  const std::error_code error = fs::HeldFolder::identity_reached(fs::absolute_normal_form(target_dir), found);
  if (!error && found == built) return;
  const fs::Path went = fs::join(parent.current_path(), target_name);
  run_log::note("The installation is at " + run_log::quoted(went.text()) + ", not at the target " +
                run_log::quoted(target_dir.text()) + ": a folder on the way was renamed or replaced meanwhile");
  throw fs::FileSystemError("Cannot finalize installation", error ? error : fs::entry_swapped(), went, target_dir);
}

std::wstring last_name(const fs::Path& path) {
  const fs::Path up = fs::parent(path);
  std::wstring name = path.text().substr(up.text().size());
  while (!name.empty() && fs::is_separator(name.front())) name.erase(0, 1);
  return name;
}

// "<process id>" or "<process id>-<attempt>", as staging folders are named after the target.
bool is_staging_suffix(std::wstring_view rest) {
  const auto digits = [](std::wstring_view text) {
    return !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring_view::npos;
  };
  const std::size_t dash = rest.find(L'-');
  return dash == std::wstring_view::npos ? digits(rest) : digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

// Staging folders that killed or failed runs left beside the target fill the volume unseen: the log names each,
// with what it takes, and says that it may go. Only reads; a folder that cannot be listed is only noted.
void note_leftover_staging_folders(const fs::Path& target_dir) {
  const std::wstring stem = last_name(target_dir) + kStagingInfix;
  try {
    for (const fs::SizedFolder& left : fs::folders_named_from(fs::parent(target_dir), stem)) {
      if (!is_staging_suffix(std::wstring_view(left.name).substr(stem.size()))) continue;
      run_log::note("Left by an earlier run that did not finish: the staging folder " + run_log::quoted(left.name) +
                    " beside the target, " + std::to_string(left.bytes) + " bytes in " + std::to_string(left.files) +
                    " files. It holds nothing of the user's, only what that run copied, and may be deleted");
    }
  } catch (const std::exception& failure) {
    run_log::note(std::string("Staging folders of earlier runs not looked for: ") + failure.what());
  }
}

}  // namespace

void prepare_installation(const fs::Path& exe_dir, const fs::Path& source_dir, const fs::Path& target_dir) {
  // Every call of the run comes in a step of its own name: the log says where a run stopped, and a test tells
  // a call that may fail from one that must not by the step it came in.
  // Checking: nothing is written until the package has proven intact. Its folders are held from here on, so
  // that what is installed is what was checked.
  progress::start_phase(progress::Phase::checking);
  std::optional<HeldPackage> held;
  in_step("Holding the package", [&] { held.emplace(exe_dir); });
  const CheckedPackage package{exe_dir, source_dir, nullptr, nullptr, &*held};
  in_step("Checking the package", [&] { run_until_first_problem(package_checks(package, Stage::content)); });
  const fs::Path payload_dir = fs::join(exe_dir, verify::kPayloadFolderName);
  in_step("Looking for staging folders of earlier runs", [&] {
    if (fs::exists(fs::parent(target_dir))) note_leftover_staging_folders(target_dir);  // a new parent holds none
  });

  // An existing target is never touched: either it is this installation already, or it is refused.
  if (in_step("Looking for the target", [&] { return fs::exists(target_dir); })) {
    in_step("Checking the existing target", [&] { accept_existing_target(target_dir, payload_dir, held->hashed()); });
    in_step("Letting go of the package", [&] { held.reset(); });
    return;
  }

  // Settings that could not be written are refused now, not after the whole tree was copied.
  in_step("Checking the editor's folders", [&] {
    check_editor_folders(target_dir, fs::join(payload_dir, verify::kPayloadFileNames[2]));  // the tset.ini template
  });

  // The staging folder beside such a target would lie inside the trees it is copied from: the copy would
  // never end, and the package's original software would be written to. The spelling gives a quick answer;
  // the held folder that the staging folder will be made in gives the sure one (links, junctions, mounts,
  // other drive letters, short names).
  TargetParent parent = in_step("Holding the target's parent folder", [&] { return hold_target_parent(target_dir); });
  in_step("Checking that the target lies outside the original software", [&] {
    if (fs::is_within(target_dir, source_dir)) {
      throw Error("Destination inside bundled original software", "by the folders' names");
    }
    if (fs::lies_within_on_disk(parent.folder, held->source("Bundled original software missing"))) {
      throw Error("Destination inside bundled original software",
                  "on disk: " + run_log::quoted(parent.folder.path().text()) +
                      " is the original software or a folder in it (a link, junction, mount or other name of it)");
    }
  });

  in_step("Checking the original software's trees for links",
          [&] { run_until_first_problem(package_checks(package, Stage::source_trees)); });

  // A volume too small is refused while nothing is written yet.
  in_step("Checking the free space",
          [&] { check_available_space(parent.folder, held->hashed(), parent.missing.size()); });

  // Preparing: the staging folder is a fresh sibling of the target, made in the held parent.
  const std::wstring target_name = last_name(target_dir);
  StagingFolder staging = in_step("Creating the staging folder", [&] {
    if (!parent.missing.empty()) run_log::note("Creating the target's missing parent folders");
    if (const std::error_code error = fs::create_held_folders(parent.folder, parent.missing)) {
      note_refused_folder(error, fs::parent(target_dir));
      throw fs::FileSystemError("create_directories", error, fs::parent(target_dir));
    }
    return create_staging_folder(parent.folder, target_name, current_process_id());
  });
  // Written out as the copy's step begins right after: a run killed from here on names the folder it leaves.
  run_log::note("Staging folder: " + run_log::quoted(staging.name) + " beside the target");
  StagingLeftBehind left_behind(fs::join(fs::parent(target_dir), staging.name));

  // Filling: everything goes into the held staging folder, which nobody else uses.
  progress::start_phase(progress::Phase::copying);
  in_step("Copying into the staging folder", [&] { fill_staging_folder(*held, staging.folder); });
  in_step("Editor settings, user folders and marker", [&] {
    configure_editor(staging.folder, target_dir);
    create_user_folders(staging.folder);
    write_installation_marker(staging.folder);  // the last file written
  });
  // Durable before visible: a power cut after the rename must not leave a marked target over partial files.
  in_step("Flushing the staging folder to disk", [&] { fs::flush_tree(staging.folder); });

  // Finalizing: the filled folder itself appears under the target's name, complete, in one step.
  fs::FileIdentity built;
  in_step("Renaming the staging folder to the target", [&] {
    if (const std::error_code error = staging.folder.identity(built)) {
      throw fs::FileSystemError("Cannot finalize installation", error, staging.folder.path(), target_dir);
    }
    finalize_installation(parent.folder, staging.folder, staging.name, target_name);
    left_behind.renamed();
    staging.folder = fs::HeldFolder();  // the target now; let go, so that it can be opened as any program would
  });
  in_step("Flushing the target's parent folder",
          [&] { (void)parent.folder.flush_entries(); });  // best effort: the rename has happened
  in_step("Confirming the target", [&] { confirm_target(target_dir, built, parent.folder, target_name); });
  in_step("Letting go of the package", [&] {
    parent.folder = fs::HeldFolder();
    held.reset();
  });
}

}  // namespace tavo::install
