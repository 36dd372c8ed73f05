#pragma once
// The run's log as a file. Where it goes unless the command line names a place: the user's folder for temporary
// files, under a name that says when the run started and which process it was. Where it must not go: into the
// package or the target. And its writer: each line with the seconds since the run started, kept in memory until
// the setup flow knows where the log may go, then written in blocks as the run goes on: at the start and end of
// each step, before every wait on another program or on the user, at a failure, when a block is full, when a
// line comes a second or more after the last write, and at the end. A killed run loses at most its last second.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/run_log.hpp"
#include "fs/path.hpp"
#include "fs/text_file.hpp"

namespace tavo::setup {

struct LocalTime {
  int year, month, day, hour, minute, second;
};

// "TAVO-Setup <YYYY-MM-DD HH-MM-SS> <pid>.log"
std::wstring log_file_name(const LocalTime& time, std::uint32_t process_id);

// The platform halves: the clock on the wall, and the folder for temporary files (GetTempPathW on Windows;
// $TMPDIR, else /tmp). Nothing when the folder cannot be learnt.
LocalTime local_time_now() noexcept;
std::optional<fs::Path> temporary_folder();

// The default log of this run: the temporary folder joined with log_file_name.
std::optional<fs::Path> default_log_file(std::uint32_t process_id);

// Whether `file` would lie in one of `trees` (the package, the target): by its spelling, or on disk (its folder
// is the tree or below it, by the folders' identity). Reads only.
[[nodiscard]] bool lies_in_any(const fs::Path& file, const std::vector<fs::Path>& trees);

// The writer, put in place for the whole run (run_log::Recording).
class RunLogFile final : public run_log::Writer {
 public:
  RunLogFile() noexcept;
  RunLogFile(const RunLogFile&) = delete;
  RunLogFile& operator=(const RunLogFile&) = delete;
  ~RunLogFile() override;

  void line(std::string_view text) noexcept override;
  void flush() noexcept override;

  // Opens the log at `file` (an absolute path in normal form; with `new_only` only as a new file) and writes what
  // was noted so far. Refused, and then nothing is written anywhere, when the file is no plain file of our own
  // (fs::OwnTextFile). The error says why the log was not placed; another place may then be tried. A log that
  // fails later is dropped quietly.
  std::error_code place(const fs::Path& file, bool new_only) noexcept;

  // No place for the log: what was noted is dropped, and so is what follows.
  void give_up() noexcept;

  [[nodiscard]] bool placed() const noexcept { return file_.has_value(); }

 private:
  void write(std::string_view text) noexcept;

  std::chrono::steady_clock::time_point start_;
  std::uint64_t last_write_ = 0;  // monotonic_milliseconds() of the last write
  std::optional<fs::OwnTextFile> file_;
  bool decided_ = false;  // placed, or refused: lines are kept only until their block is written
  std::string pending_;
};

}  // namespace tavo::setup
