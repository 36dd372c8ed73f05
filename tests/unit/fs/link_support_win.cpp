#include <windows.h>

#include <stdexcept>
#include <string>

#include "common/utf8.hpp"
#include "sys/handles_win.hpp"
#include "link_support.hpp"

namespace tavo::test {
namespace {

using UnixFileName = char*(__cdecl*)(const wchar_t*);

// Wine's own export that names a Windows path's Linux file; absent on Windows.
UnixFileName wine_unix_file_name() {
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  return kernel == nullptr ? nullptr
                           : reinterpret_cast<UnixFileName>(
                                 reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")));
}

std::string unix_name(UnixFileName convert, const fs::Path& path) {
  char* name = convert(path.text().c_str());
  if (name == nullptr) return {};
  std::string out(name);
  ::HeapFree(::GetProcessHeap(), 0, name);
  return out;
}

bool link_present(const fs::Path& link) {
  WIN32_FIND_DATAW data;
  win::UniqueFindHandle found(::FindFirstFileW(link.text().c_str(), &data));
  return found.valid();
}


using UniqueChangeNotification = UniqueAny<HANDLE, &::FindCloseChangeNotification, -1>;

// Runs a Linux program under Wine that adds or removes one entry of `folder`, and waits until the folder
// changes. Wine gives no waitable handle for a Linux process, but its change notification sees the Linux
// program's change; a test folder changes by nothing else meanwhile. The wait has no limit of its own: a
// program that never changes the folder is a failure, which the test's own time limit reports.
void run_linux(std::wstring command, const fs::Path& folder) {
  const UniqueChangeNotification changed(::FindFirstChangeNotificationW(
      folder.text().c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME));
  if (!changed) {
    throw std::runtime_error("test: no change notification for " + utf8_from_wide(folder.text()) + ": error " +
                             std::to_string(::GetLastError()));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::wstring program = L"Z:" + command.substr(0, command.find(L' '));
  if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    throw std::runtime_error("test: cannot start " + utf8_from_wide(program) + ": error " +
                             std::to_string(::GetLastError()));
  }
  win::UniqueHandle process_handle(process.hProcess);
  win::UniqueHandle thread_handle(process.hThread);
  if (::WaitForSingleObject(changed.get(), INFINITE) != WAIT_OBJECT_0) {
    throw std::runtime_error("test: waiting for " + utf8_from_wide(folder.text()) + " failed: error " +
                             std::to_string(::GetLastError()));
  }
}

fs::Path folder_of(const fs::Path& link) {
  const std::wstring& text = link.text();
  return fs::Path(text.substr(0, text.find_last_of(L"\\/")));
}

std::wstring quoted(const std::string& unix_path) { return L"\"" + wide_from_utf8(unix_path) + L"\""; }

}  // namespace

bool make_symbolic_link(const fs::Path& target, const fs::Path& link, bool to_folder, std::string& why_not) {
  const UnixFileName convert = wine_unix_file_name();
  if (convert == nullptr) {
    const DWORD flags = (to_folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | 0x2;  // allow unprivileged create
    if (::CreateSymbolicLinkW(link.text().c_str(), target.text().c_str(), flags) && link_present(link)) return true;
    why_not = "CreateSymbolicLinkW failed (developer mode or the privilege to make links is missing)";
    return false;
  }
  // Wine's CreateSymbolicLinkW reports success without making a link; the Linux "ln" makes a real one.
  const std::string unix_target = unix_name(convert, target);
  const std::string unix_link = unix_name(convert, link);
  if (unix_target.empty() || unix_link.empty()) {
    why_not = "no Linux name for the link's paths";
    return false;
  }
  // Wine hands the command line to the Linux program in UTF-8, split by the Windows rules.
  run_linux(L"/bin/ln -s " + quoted(unix_target) + L" " + quoted(unix_link), folder_of(link));
  // Wine hides a link whose target is missing; any other link it lists.
  if (link_present(link) || !link_present(target)) return true;
  throw std::runtime_error("test: /bin/ln made no link that Wine lists: " + unix_link);
}

void remove_symbolic_link(const fs::Path& link) {
  const UnixFileName convert = wine_unix_file_name();
  if (convert == nullptr) {
    if (!::RemoveDirectoryW(link.text().c_str())) ::DeleteFileW(link.text().c_str());
    return;
  }
  const std::string unix_link = unix_name(convert, link);
  if (unix_link.empty() || !link_present(link)) return;
  try {
    run_linux(L"/bin/rm -f " + quoted(unix_link), folder_of(link));
  } catch (const std::exception&) {
    // Called from a destructor: the folder's cleanup reports a link left behind.
  }
}

bool dangling_links_are_listed() { return wine_unix_file_name() == nullptr; }

bool link_is_visible(const fs::Path& link) {
  const DWORD attributes = ::GetFileAttributesW(link.text().c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace tavo::test
