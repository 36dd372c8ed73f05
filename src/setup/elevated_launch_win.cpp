#include "sys/calls_win.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "sys/handles_win.hpp"
#include "common/run_log.hpp"
#include "common/system_error.hpp"
#include "fs/path_forms.hpp"
#include "setup/elevated_launch.hpp"
#include "setup/owner_window_win.hpp"

namespace tavo::setup {

static_assert(sizeof(SHELLEXECUTEINFOW) == 112, "the x64 layout of SHELLEXECUTEINFOW");

// KB 937624 ("Programs may be unable to access some network locations after you turn on UAC"): a drive letter
// that the user mapped is not seen by the elevated token. The drive's root is asked for its UNC name
// (WNetGetUniversalNameW), so that a deep path meets no limit of the call; the rest is appended as written.
fs::Path elevated_launch_path(const fs::Path& program) {
  const std::wstring& text = program.text();
  if (!fs::has_drive_prefix(text)) return program;
  const std::wstring root = text.substr(0, 2) + L"\\";
  std::vector<std::uint64_t> buffer((sizeof(UNIVERSAL_NAME_INFOW) + 1024) / sizeof(std::uint64_t));
  for (;;) {
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
    const DWORD result = sys::WNetGetUniversalNameW(root.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
    if (result == ERROR_MORE_DATA && size > buffer.size() * sizeof(std::uint64_t)) {
      buffer.resize(size / sizeof(std::uint64_t) + 1);
      continue;
    }
    // ERROR_NOT_CONNECTED: not a network drive. Any other failure: the letter is all there is to try.
    if (result != NO_ERROR) return program;
    const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buffer.data());
    if (info->lpUniversalName == nullptr || info->lpUniversalName[0] == L'\0') return program;
    std::size_t rest = 2;
    while (rest < text.size() && fs::is_separator(text[rest])) ++rest;
    const fs::Path share = fs::without_trailing_separators(fs::Path(info->lpUniversalName));
    return fs::join(share, std::wstring_view(text).substr(rest));
  }
}

std::optional<std::uint32_t> run_elevated(const fs::Path& program) {
  const fs::Path universal = elevated_launch_path(program);
  // ShellExecuteExW takes no long-path form: in a deep target the installer is started by its short name.
  const std::wstring file = fs::launch_form(universal, MAX_PATH).text();
  std::string form = universal == program ? "its path as given" : "the UNC form of its mapped network drive";
  if (file != universal.text()) form += ", by 8.3 short names";
  run_log::note("Driver installer: launched by " + form + ", " + run_log::quoted(file));
  // The progress window owns the consent prompt, which then comes up in front of it; no parameters, no
  // working directory: the installer starts in our current directory.
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = owner_window();
  // No error box of the shell's own: ours comes after the run (the completion box's advice).
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"runas";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!sys::ShellExecuteExW(&info)) {
    // Missing installer, or elevation declined (ERROR_CANCELLED).
    run_log::note("Driver installer: ShellExecuteExW failed, system code " + run_log::error_text(last_system_error()));
    return std::nullopt;
  }

  const win::UniqueHandle process(info.hProcess);
  if (!process) return std::nullopt;
  // Without a completed wait the exit code would read STILL_ACTIVE, which is no answer of the installer.
  if (sys::wait_serving_messages(process.get()) != WAIT_OBJECT_0) return std::nullopt;
  DWORD exit_code = 0;
  if (!sys::GetExitCodeProcess(process.get(), &exit_code)) return std::nullopt;
  return static_cast<std::uint32_t>(exit_code);
}

}  // namespace tavo::setup
