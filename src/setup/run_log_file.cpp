#include "setup/run_log_file.hpp"

#include <cwchar>

#include "fs/containment.hpp"
#include "fs/file_status.hpp"
#include "fs/held_folder.hpp"
#include "fs/path_forms.hpp"
#include "sys/this_process.hpp"

namespace tavo::setup {

std::wstring log_file_name(const LocalTime& time, std::uint32_t process_id) {
  wchar_t text[64];
  std::swprintf(text, sizeof text / sizeof text[0], L"TAVO-Setup %04d-%02d-%02d %02d-%02d-%02d %lu.log", time.year,
                time.month, time.day, time.hour, time.minute, time.second, static_cast<unsigned long>(process_id));
  return text;
}

std::optional<fs::Path> default_log_file(std::uint32_t process_id) {
  const std::optional<fs::Path> folder = temporary_folder();
  if (!folder) return std::nullopt;
  return fs::join(*folder, log_file_name(local_time_now(), process_id));
}

bool lies_in_any(const fs::Path& file, const std::vector<fs::Path>& trees) {
  for (const fs::Path& tree : trees) {
    if (fs::is_within(file, tree)) return true;
  }
  // A folder that cannot be opened cannot take the log either: its creation fails and says why.
  fs::HeldFolder folder;
  if (fs::HeldFolder::open(fs::parent(file), folder)) return false;
  for (const fs::Path& tree : trees) {
    fs::HeldFolder held_tree;
    if (fs::HeldFolder::open(tree, held_tree)) continue;  // a tree that is not there holds nothing
    if (fs::lies_within_on_disk(folder, held_tree)) return true;
  }
  return false;
}

RunLogFile::RunLogFile() noexcept : start_(std::chrono::steady_clock::now()) {}

namespace {

// A block of the log: one write for many listed files' lines.
constexpr std::size_t kBlock = 64 * 1024;
// How far the log on disk may lag behind the run while lines come. The program's own clock, which a test that
// skips the pauses holds still: then only the run's steps and waits write, at the same calls on every run.
constexpr std::uint64_t kLagMilliseconds = 1000;

}  // namespace

RunLogFile::~RunLogFile() {
  flush();
  if (file_) (void)file_->close();
}

void RunLogFile::line(std::string_view text) noexcept {
  if (decided_ && !file_) return;
  try {
    // Seconds since the start, right-aligned so that the events stand in one column.
    const std::string time = run_log::seconds_text(std::chrono::steady_clock::now() - start_);
    std::string entry(time.size() < 8 ? 8 - time.size() : 0, ' ');
    entry += time;
    entry.push_back(' ');
    entry.append(text);
    entry.push_back('\n');
    pending_ += entry;
    if (decided_ && (pending_.size() >= kBlock || monotonic_milliseconds() - last_write_ >= kLagMilliseconds)) flush();
  } catch (...) {
    // Out of memory for a line: the log misses it, the run goes on.
  }
}

void RunLogFile::flush() noexcept {
  if (!file_ || pending_.empty()) return;
  write(pending_);
  pending_.clear();
}

void RunLogFile::write(std::string_view text) noexcept {
  last_write_ = monotonic_milliseconds();
  if (file_->write(text)) file_.reset();  // a full disk: the run goes on without its log
}

std::error_code RunLogFile::place(const fs::Path& file, bool new_only) noexcept {
  if (decided_) return std::make_error_code(std::errc::operation_in_progress);
  try {
    std::error_code error;
    file_ = fs::OwnTextFile::create(file, new_only, error);
    if (!file_) return error;
  } catch (...) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
  decided_ = true;
  flush();
  return {};
}

void RunLogFile::give_up() noexcept {
  decided_ = true;
  std::string().swap(pending_);
}

}  // namespace tavo::setup
