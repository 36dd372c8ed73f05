// Only in the test build: the shipped program plays no rules.
#if defined(TAVO_TEST_BUILD)

#include "sys/documented_win.hpp"

#include <winnetwk.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <cwctype>
#include <string>
#include <string_view>

#include "sys/documented_control_win.hpp"
#include "sys/door_items.hpp"

namespace tavo::sys::documented {
namespace {

struct State {
  Rules rules;
  long held = 0;
  std::map<std::wstring, long> new_folders;  // by folded path: opens still refused while the scanner holds it
  std::map<HANDLE, std::wstring> opened;     // handles opened on a mapped drive, by the path given
};

Rules rules_from_environment();

State& state() {
  static State s{rules_from_environment(), 0, {}, {}};
  return s;
}

// A whole run of the test-build program plays the rules named among the items of TAVO_DOOR (one per ';', the
// door's other items beside them):
//   max_path | reparse=<name>:<tag> | rename_hold=<code>:<attempts>[:<holder>] | free_space=<bytes> | cluster=<bytes>
//   | short_names=none | short_name=<name>:<short name> | mapped_drive=<letter>:<\\server\share>
//   | disconnected_drive=<letter>:<\\server\share> | subst_drive=<letter>:<C:\folder>
//   | new_folder_hold=<opens> | protected_folder=<name> | flush_ex=ntfs | flush_ex=no_sync_refused
//   | account=system|local_service|network_service | session=0 | window_station=hidden
// (numbers in decimal or 0x hex; the holder is an application's name, ASCII; names may be any text)
// One item into `rules`; false when it names no rule or its value is not one (the gate then refuses it).
bool read_item(const std::wstring& item, Rules& rules) {
  const std::size_t equals = item.find(L'=');
  const std::wstring key = item.substr(0, equals);
  const std::wstring value = equals == std::wstring::npos ? std::wstring() : item.substr(equals + 1);
  const std::size_t colon = value.find(L':');
  const std::size_t last_colon = value.rfind(L':');
  const auto number = [&](std::size_t from, DWORD& out) {
    if (from >= value.size() || !std::iswdigit(value[from])) return false;
    wchar_t* end = nullptr;
    out = static_cast<DWORD>(std::wcstoul(value.c_str() + from, &end, 0));
    return end != nullptr && (*end == L'\0' || *end == L':');
  };
  DWORD n = 0;
  DWORD attempts = 0;
  if (key == L"short_names" && value == L"none") {
    rules.no_short_names = true;
  } else if (key == L"short_name" && colon != std::wstring::npos) {
    rules.short_names.push_back({value.substr(0, colon), value.substr(colon + 1)});
  } else if ((key == L"mapped_drive" || key == L"disconnected_drive") && colon == 1) {
    rules.mapped_drives.push_back({static_cast<wchar_t>(std::towupper(value[0])), value.substr(2),
                                   key == L"mapped_drive"});
  } else if (key == L"subst_drive" && colon == 1) {
    rules.subst_drives.push_back({static_cast<wchar_t>(std::towupper(value[0])), value.substr(2)});
  } else if (key == L"protected_folder" && !value.empty()) {
    rules.protected_folder = value;
  } else if (key == L"new_folder_hold" && number(0, n)) {
    rules.new_folder_hold = static_cast<long>(n);
  } else if (key == L"free_space" && !value.empty() && std::iswdigit(value[0])) {
    wchar_t* end = nullptr;
    rules.free_space = std::wcstoull(value.c_str(), &end, 0);
    if (*end != L'\0') return false;
  } else if (key == L"cluster" && number(0, n)) {
    rules.cluster = n;
  } else if (key == L"flush_ex" && (value == L"ntfs" || value == L"no_sync_refused")) {
    rules.flush_ex = value == L"no_sync_refused" ? FlushEx::no_sync_refused : FlushEx::ntfs;
  } else if (key == L"account" && (value == L"system" || value == L"local_service" || value == L"network_service")) {
    rules.account = value == L"system" ? WinLocalSystemSid
                    : value == L"local_service" ? WinLocalServiceSid
                                                : WinNetworkServiceSid;
  } else if (key == L"session" && value == L"0") {
    rules.session_zero = true;
  } else if (key == L"window_station" && value == L"hidden") {
    rules.hidden_window_station = true;
  } else if (key == L"max_path" && equals == std::wstring::npos) {
    rules.max_path = true;
  } else if (key == L"reparse" && last_colon != std::wstring::npos && number(last_colon + 1, n)) {
    rules.reparse.push_back({value.substr(0, last_colon), n});
  } else if (key == L"rename_hold" && colon != std::wstring::npos && number(0, n) && number(colon + 1, attempts)) {
    rules.rename_hold_error = n;
    rules.rename_hold_attempts = static_cast<long>(attempts);
    const std::size_t second = value.find(L':', colon + 1);
    if (second != std::wstring::npos) rules.rename_holder = value.substr(second + 1);
  } else {
    return false;
  }
  return true;
}

Rules rules_from_environment() {
  Rules rules;
  const wchar_t* setting = ::_wgetenv(L"TAVO_DOOR");
  if (setting == nullptr) return rules;
  const std::wstring text(setting);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(L';', start);
    if (end == std::wstring::npos) end = text.size();
    (void)read_item(text.substr(start, end - start), rules);  // the gate names what no one understands
    start = end + 1;
  }
  return rules;
}

bool equal_ignoring_case(std::wstring_view a, std::wstring_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

std::wstring_view last_component(std::wstring_view path) noexcept {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.remove_suffix(1);
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

void mark(std::wstring_view name, DWORD& attributes, DWORD* reparse_tag) noexcept {
  for (const ReparseEntry& entry : state().rules.reparse) {
    if (!equal_ignoring_case(last_component(name), entry.name)) continue;
    attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (reparse_tag != nullptr) *reparse_tag = entry.tag;
    return;
  }
}

}  // namespace

// learn.microsoft.com/windows/win32/fileio/maximum-file-path-limitation: no LongPathsEnabled, no "\\?\", no MAX_PATH.
bool refuses_path(const wchar_t* path, std::size_t limit) noexcept {
  if (!state().rules.max_path || path == nullptr) return false;
  const std::wstring_view text(path);
  if (text.rfind(L"\\\\?\\", 0) == 0) return false;
  if (text.size() < limit) return false;
  ::SetLastError(limit == MAX_PATH ? ERROR_PATH_NOT_FOUND : ERROR_FILENAME_EXCED_RANGE);
  return true;
}

// learn.microsoft.com/windows/win32/fileio/reparse-point-tags: cloud files are reparse points (dwReserved0, handle).
void mark_entry(const wchar_t* name, DWORD& attributes, DWORD* reparse_tag) noexcept {
  if (name != nullptr && !state().rules.reparse.empty()) mark(name, attributes, reparse_tag);
}

void mark_listed(FILE_FULL_DIR_INFO* entries) noexcept {
  if (state().rules.reparse.empty()) return;
  for (auto* entry = entries;; entry = reinterpret_cast<FILE_FULL_DIR_INFO*>(
                                    reinterpret_cast<unsigned char*>(entry) + entry->NextEntryOffset)) {
    mark(std::wstring_view(entry->FileName, entry->FileNameLength / sizeof(wchar_t)), entry->FileAttributes, nullptr);
    if (entry->NextEntryOffset == 0) break;
  }
}

void mark_handle(HANDLE handle, DWORD& attributes, DWORD* reparse_tag) noexcept {
  if (state().rules.reparse.empty()) return;
  wchar_t buffer[32768];
  const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer, 32768, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= 32768) return;
  mark(std::wstring_view(buffer, length), attributes, reparse_tag);
}

namespace {

// Whether a folder's rename is refused now: the scanner lets go after the hold's number of attempts, counted
// rather than timed, so that a test says how long the hold lasts in the program's own steps.
bool hold_folder_rename() noexcept {
  State& s = state();
  if (s.held >= s.rules.rename_hold_attempts) return false;
  ++s.held;
  ::SetLastError(s.rules.rename_hold_error);
  return true;
}

}  // namespace

// learn.microsoft.com/windows/win32/fileio/creating-and-opening-files: a file held open blocks its folder's rename.
bool holds_rename(const wchar_t* from) noexcept {
  if (state().rules.rename_hold_error == 0 || from == nullptr) return false;
  const DWORD attributes = ::GetFileAttributesW(from);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  return hold_folder_rename();
}

// The same rule for a rename through the folder's own handle (MS-FSA 2.1.5.14.11: a folder with open files
// inside is not renamed).
bool holds_rename_of(HANDLE handle) noexcept {
  if (state().rules.rename_hold_error == 0) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return false;
  }
  return hold_folder_rename();
}

// learn.microsoft.com/windows-hardware/drivers/ddi/ntifs/nf-ntifs-ntflushbuffersfileex: FLUSH_FLAGS_NO_SYNC
// writes the file's data and metadata without the device's cache flush, on NTFS, FAT and exFAT only; the flags
// 0 flush as FlushFileBuffers does, on those and ReFS. Played by the full flush, which promises more.
bool plays_flush_ex(HANDLE handle, ULONG flags, LONG& result) noexcept {
  const FlushEx rule = state().rules.flush_ex;
  if (rule == FlushEx::as_it_is) return false;
  constexpr ULONG kNoSync = 0x00000002;
  constexpr LONG kInvalidParameter = static_cast<LONG>(0xC000000DL);  // STATUS_INVALID_PARAMETER
  constexpr LONG kUnsuccessful = static_cast<LONG>(0xC0000001L);
  if (rule == FlushEx::no_sync_refused && (flags & kNoSync) != 0) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    result = kInvalidParameter;
  } else {
    result = ::FlushFileBuffers(handle) ? 0 : kUnsuccessful;  // the last error is FlushFileBuffers' own
  }
  return true;
}

// learn.microsoft.com/windows/win32/api/restartmanager/nf-restartmanager-rmgetlist: ERROR_MORE_DATA with the
// count needed while the array is too small; the application's name in strAppName.
bool plays_holder(UINT* needed, UINT* count, RM_PROCESS_INFO* applications, DWORD* reboot_reasons,
                  DWORD& result) noexcept {
  State& s = state();
  const std::wstring& holder = s.rules.rename_holder;
  if (holder.empty()) return false;
  if (s.rules.rename_hold_error != 0 && s.held >= s.rules.rename_hold_attempts) return false;  // the hold is over
  if (needed == nullptr || count == nullptr || reboot_reasons == nullptr) {
    result = ERROR_BAD_ARGUMENTS;
    return true;
  }
  *needed = 1;
  *reboot_reasons = RmRebootReasonNone;
  if (*count < 1 || applications == nullptr) {
    result = ERROR_MORE_DATA;
    return true;
  }
  RM_PROCESS_INFO& application = applications[0];
  application = RM_PROCESS_INFO{};
  application.Process.dwProcessId = 4711;
  holder.copy(application.strAppName, std::min<std::size_t>(holder.size(), CCH_RM_MAX_APP_NAME));
  application.ApplicationType = RmUnknownApp;
  application.AppStatus = RmStatusRunning;
  *count = 1;
  result = ERROR_SUCCESS;
  return true;
}

// Not a rule of Windows but a volume of the test's choice: GetDiskFreeSpaceExW reports at most that much.
void play_free_space(ULONGLONG& available) noexcept { available = std::min(available, state().rules.free_space); }

// learn.microsoft.com/troubleshoot/windows-server/backup-and-storage/default-cluster-size-for-ntfs-fat-exfat:
// exFAT formats 32 KB clusters from 256 MB and 128 KB from 32 GB (USB sticks, SD cards), FAT32 up to 32 KB; a
// test's folders under Wine lie on the Linux file system's blocks. A cluster is whole sectors (learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-getdiskfreespacew):
// the sector stays as reported while it divides the cluster, else it becomes 512 bytes.
void play_cluster(DWORD& sectors_per_cluster, DWORD& bytes_per_sector) noexcept {
  const DWORD cluster = state().rules.cluster;
  if (cluster == 0) return;
  if (bytes_per_sector == 0 || cluster % bytes_per_sector != 0) bytes_per_sector = 512;
  sectors_per_cluster = std::max<DWORD>(1, cluster / bytes_per_sector);
}

namespace {

// A path call's answer as GetShortPathNameW and GetFinalPathNameByHandleW give it: the path and its terminator in
// `buffer` and its length; too small a buffer, the size needed, terminator included.
DWORD path_answer(const std::wstring& path, wchar_t* buffer, DWORD size) noexcept {
  if (buffer == nullptr || size < path.size() + 1) return static_cast<DWORD>(path.size() + 1);
  path.copy(buffer, path.size());
  buffer[path.size()] = L'\0';
  return static_cast<DWORD>(path.size());
}

}  // namespace

// learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-getshortpathnamew: the path must exist; where an
// element has no short name (ReFS, 8.3 names turned off) its long name stays. Too small a buffer: the size
// needed, terminator included.
bool plays_short_name(const wchar_t* long_path, wchar_t* buffer, DWORD size, DWORD& result) noexcept {
  const Rules& rules = state().rules;
  if ((!rules.no_short_names && rules.short_names.empty()) || long_path == nullptr) return false;
  // The system's own answer says whether the path exists.
  wchar_t probe[1];
  if (::GetShortPathNameW(long_path, probe, 1) == 0) {
    result = 0;
    return true;
  }
  try {
    std::wstring answer;
    const std::wstring_view text(long_path);
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find_first_of(L"\\/", start);
      if (end == std::wstring_view::npos) end = text.size();
      const std::wstring_view element = text.substr(start, end - start);
      const ShortNameEntry* entry = nullptr;
      for (const ShortNameEntry& candidate : rules.short_names) {
        if (equal_ignoring_case(element, candidate.name)) entry = &candidate;
      }
      answer.append(entry != nullptr ? std::wstring_view(entry->short_name) : element);
      if (end < text.size()) answer.push_back(text[end]);
      start = end + 1;
    }
    result = path_answer(answer, buffer, size);
  } catch (...) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    result = 0;
  }
  return true;
}

// learn.microsoft.com/windows/win32/api/winnetwk/nf-winnetwk-wnetgetuniversalnamew: a drive-based path on a
// mapped drive gives its UNC name in a UNIVERSAL_NAME_INFOW at the buffer's start, the text after it;
// ERROR_MORE_DATA with the size needed when the buffer is too small.
bool plays_mapped_drive(const wchar_t* local_path, DWORD level, void* buffer, DWORD* size, DWORD& result) noexcept {
  const Rules& rules = state().rules;
  if (rules.mapped_drives.empty() || local_path == nullptr || level != UNIVERSAL_NAME_INFO_LEVEL) return false;
  const std::wstring_view text(local_path);
  if (text.size() < 2 || text[1] != L':') return false;
  for (const MappedDrive& drive : rules.mapped_drives) {
    if (static_cast<wchar_t>(std::towupper(text[0])) != drive.letter) continue;
    if (!drive.connected) {
      result = ERROR_CONNECTION_UNAVAIL;  // remembered, not connected now
      return true;
    }
    try {
      std::wstring_view share(drive.share);
      while (!share.empty() && (share.back() == L'\\' || share.back() == L'/')) share.remove_suffix(1);
      const std::wstring universal = std::wstring(share) + std::wstring(text.substr(2));
      const DWORD needed = static_cast<DWORD>(sizeof(UNIVERSAL_NAME_INFOW) + (universal.size() + 1) * sizeof(wchar_t));
      if (size == nullptr) {
        result = ERROR_INVALID_PARAMETER;
      } else if (buffer == nullptr || *size < needed) {
        *size = needed;
        result = ERROR_MORE_DATA;
      } else {
        auto* info = static_cast<UNIVERSAL_NAME_INFOW*>(buffer);
        auto* name = reinterpret_cast<wchar_t*>(info + 1);
        universal.copy(name, universal.size());
        name[universal.size()] = L'\0';
        info->lpUniversalName = name;
        result = NO_ERROR;
      }
    } catch (...) {
      result = ERROR_NOT_ENOUGH_MEMORY;
    }
    return true;
  }
  return false;
}

// learn.microsoft.com/windows/win32/api/securitybaseapi/nf-securitybaseapi-gettokeninformation: TokenUser gives a
// TOKEN_USER whose SID lies in the same buffer; ERROR_INSUFFICIENT_BUFFER with the size needed when it is too small.
// A service run as LocalSystem (S-1-5-18), LocalService (S-1-5-19) or NetworkService (S-1-5-20).
bool plays_token_user(TOKEN_INFORMATION_CLASS kind, void* buffer, DWORD size, DWORD* needed, BOOL& result) noexcept {
  const WELL_KNOWN_SID_TYPE account = state().rules.account;
  if (account == WinNullSid || kind != TokenUser || needed == nullptr) return false;
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sid_size = sizeof sid;
  if (!::CreateWellKnownSid(account, nullptr, sid, &sid_size)) return false;
  *needed = static_cast<DWORD>(sizeof(TOKEN_USER) + sid_size);
  if (buffer == nullptr || size < *needed) {
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    result = FALSE;
    return true;
  }
  auto* user = static_cast<TOKEN_USER*>(buffer);
  BYTE* copy = static_cast<BYTE*>(buffer) + sizeof(TOKEN_USER);
  std::copy(sid, sid + sid_size, copy);
  user->User.Sid = copy;
  user->User.Attributes = 0;
  result = TRUE;
  return true;
}

// learn.microsoft.com/windows/win32/services/interactive-services: services run in session 0, which no user sees
// since Windows Vista.
void play_session(DWORD& session) noexcept {
  if (state().rules.session_zero) session = 0;
}

// learn.microsoft.com/windows/win32/api/winuser/ns-winuser-userobjectflags: WSF_VISIBLE only for the interactive
// window station (WinSta0); a service's or a task's without a logged-on user has none.
void play_window_station_flags(int index, void* info, DWORD size) noexcept {
  if (!state().rules.hidden_window_station || index != UOI_FLAGS || info == nullptr ||
      size < sizeof(USEROBJECTFLAGS)) {
    return;
  }
  static_cast<USEROBJECTFLAGS*>(info)->dwFlags &= ~static_cast<DWORD>(WSF_VISIBLE);
}

namespace {

// The drive letter that `path` starts with, after a long-path prefix ("S:\x", "\\?\S:\x"); 0: none. `rest` is
// what follows the colon.
wchar_t drive_of(std::wstring_view path, std::wstring_view& rest) noexcept {
  if (path.rfind(L"\\\\?\\", 0) == 0) path.remove_prefix(4);
  if (path.size() < 2 || path[1] != L':' || !std::iswalpha(path[0])) return 0;
  rest = path.substr(2);
  return static_cast<wchar_t>(std::towupper(path[0]));
}

const SubstDrive* subst_drive(wchar_t letter) noexcept {
  for (const SubstDrive& drive : state().rules.subst_drives) {
    if (drive.letter == letter) return &drive;
  }
  return nullptr;
}

const MappedDrive* mapped_drive(wchar_t letter) noexcept {
  for (const MappedDrive& drive : state().rules.mapped_drives) {
    if (drive.letter == letter) return &drive;
  }
  return nullptr;
}

std::wstring_view without_trailing(std::wstring_view text) noexcept {
  while (!text.empty() && (text.back() == L'\\' || text.back() == L'/')) text.remove_suffix(1);
  return text;
}

// A path as the hold compares it: without a long-path prefix and trailing separators, '\' between the
// elements, lower case.
std::wstring folded(std::wstring_view path) {
  if (path.rfind(L"\\\\?\\", 0) == 0) path.remove_prefix(4);
  std::wstring text(without_trailing(path));
  for (wchar_t& c : text) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
  return text;
}

}  // namespace

// learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-querydosdevicew: a drive made by subst is an
// MS-DOS device name whose target is the folder, "\??\C:\folder"; one string, then a second NUL.
bool plays_dos_device(const wchar_t* device, wchar_t* buffer, DWORD size, DWORD& result) noexcept {
  if (device == nullptr || state().rules.subst_drives.empty()) return false;
  const std::wstring_view name(device);
  std::wstring_view rest;
  const SubstDrive* drive = name.size() == 2 ? subst_drive(drive_of(name, rest)) : nullptr;
  if (drive == nullptr) return false;
  const std::wstring target = L"\\??\\" + std::wstring(without_trailing(drive->folder));
  if (buffer == nullptr || size < target.size() + 2) {
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    result = 0;
    return true;
  }
  target.copy(buffer, target.size());
  buffer[target.size()] = L'\0';
  buffer[target.size() + 1] = L'\0';
  result = static_cast<DWORD>(target.size() + 2);
  return true;
}

// learn.microsoft.com/windows-server/administration/windows-commands/subst: the letter is another name of the
// folder, so a file call by it reaches the folder's entries. Empty: `path` is on no such drive.
std::wstring substituted_path(const wchar_t* path) {
  if (path == nullptr || state().rules.subst_drives.empty()) return {};
  std::wstring_view rest;
  const SubstDrive* drive = subst_drive(drive_of(path, rest));
  if (drive == nullptr) return {};
  return std::wstring(without_trailing(drive->folder)) + std::wstring(rest);
}

void opened(HANDLE handle, const wchar_t* path) noexcept {
  if (handle == INVALID_HANDLE_VALUE || path == nullptr || state().rules.mapped_drives.empty()) return;
  std::wstring_view rest;
  if (mapped_drive(drive_of(path, rest)) == nullptr) return;
  try {
    state().opened[handle] = path;
  } catch (...) {
  }
}

void closed(HANDLE handle) noexcept {
  if (!state().opened.empty()) state().opened.erase(handle);
}

namespace {

// The final path that Windows gives for `handle` where a drive rule decides it; empty where it does not.
std::wstring played_final_path(HANDLE handle, DWORD flags) {
  State& s = state();
  if ((flags & (VOLUME_NAME_GUID | VOLUME_NAME_NT | VOLUME_NAME_NONE)) != 0) return {};
  const auto found = s.opened.find(handle);
  std::wstring_view rest;
  if (found != s.opened.end()) {
    if (const MappedDrive* drive = mapped_drive(drive_of(found->second, rest))) {
      std::wstring_view share = without_trailing(drive->share);
      while (!share.empty() && share.front() == L'\\') share.remove_prefix(1);
      return L"\\\\?\\UNC\\" + std::wstring(share) + std::wstring(rest);
    }
  }
  if (s.rules.subst_drives.empty()) return {};
  // Wine names a file by the most specific of its drives, which may be the one that stands for a subst drive.
  std::wstring own(32768, L'\0');
  const DWORD length = ::GetFinalPathNameByHandleW(handle, own.data(), static_cast<DWORD>(own.size()), flags);
  if (length == 0 || length >= own.size()) return {};
  own.resize(length);
  const SubstDrive* drive = subst_drive(drive_of(own, rest));
  return drive == nullptr ? std::wstring() : L"\\\\?\\" + std::wstring(without_trailing(drive->folder)) + std::wstring(rest);
}

}  // namespace

// learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-getfinalpathnamebyhandlew: the path of the file
// itself: a file on a network share is named by its UNC form ("\\?\UNC\server\share\..."), whatever letter
// it was opened by; a file on a volume by the volume's drive letter, never by a subst drive's. Too small a
// buffer: the size needed, terminator included.
bool plays_final_path(HANDLE handle, wchar_t* buffer, DWORD size, DWORD flags, DWORD& result) noexcept {
  try {
    const std::wstring final_path = played_final_path(handle, flags);
    if (final_path.empty()) return false;
    result = path_answer(final_path, buffer, size);
  } catch (...) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    result = 0;
  }
  return true;
}

// KB 937624 ("Programs may be unable to access some network locations after you turn on UAC"), which
// learn.microsoft.com/windows/win32/fileio/defining-an-ms-dos-device-name extends to every MS-DOS device name
// (they belong to a logon session): the elevated token has drive letters of its own; those that the user's logon session made (mapped, subst)
// are not among them, and a program named by one is not found.
bool hides_from_elevation(const wchar_t* verb, const wchar_t* file) noexcept {
  if (verb == nullptr || file == nullptr || std::wstring_view(verb) != L"runas") return false;
  std::wstring_view rest;
  const wchar_t letter = drive_of(file, rest);
  if (letter == 0 || (subst_drive(letter) == nullptr && mapped_drive(letter) == nullptr)) return false;
  ::SetLastError(ERROR_FILE_NOT_FOUND);
  return true;
}

// learn.microsoft.com/defender-endpoint/controlled-folders (Controlled folder access): a protected folder and the
// folders below it refuse changes by programs that are not allowed, CreateDirectoryW with ERROR_ACCESS_DENIED.
bool protects_folder(const wchar_t* path) noexcept {
  const std::wstring& name = state().rules.protected_folder;
  if (name.empty() || path == nullptr) return false;
  std::wstring_view above = without_trailing(path);
  const std::size_t last = above.find_last_of(L"\\/");
  if (last == std::wstring_view::npos) return false;
  above = above.substr(0, last);
  std::size_t start = 0;
  while (start <= above.size()) {
    std::size_t end = above.find_first_of(L"\\/", start);
    if (end == std::wstring_view::npos) end = above.size();
    if (equal_ignoring_case(above.substr(start, end - start), name)) {
      ::SetLastError(ERROR_ACCESS_DENIED);
      return true;
    }
    start = end + 1;
  }
  return false;
}

void made_folder(const wchar_t* path) noexcept {
  if (state().rules.new_folder_hold <= 0 || path == nullptr) return;
  try {
    state().new_folders[folded(path)] = state().rules.new_folder_hold;
  } catch (...) {
  }
}

// learn.microsoft.com/windows/win32/fileio/creating-and-opening-files: a scanner or a synchronising client has
// the new folder open for reading and deletion, sharing everything: an open that does not share reading and
// deletion fails with ERROR_SHARING_VIOLATION, one that asks only for attributes takes no part in the check.
// The holder lets go after the rule's number of refused opens, counted rather than timed.
bool holds_new_folder(const wchar_t* path, DWORD access, DWORD share) noexcept {
  State& s = state();
  if (s.new_folders.empty() || path == nullptr) return false;
  if ((access & ~static_cast<DWORD>(FILE_READ_ATTRIBUTES | SYNCHRONIZE)) == 0) return false;
  constexpr DWORD kHolderNeeds = FILE_SHARE_READ | FILE_SHARE_DELETE;
  if ((share & kHolderNeeds) == kHolderNeeds) return false;
  try {
    const auto found = s.new_folders.find(folded(path));
    if (found == s.new_folders.end() || found->second <= 0) return false;
    --found->second;
  } catch (...) {
    return false;
  }
  ::SetLastError(ERROR_SHARING_VIOLATION);
  return true;
}

void enforce(const Rules& rules) { state() = State{rules, 0, {}, {}}; }

long held_renames() noexcept { return state().held; }

}  // namespace tavo::sys::documented

namespace tavo::sys {

bool platform_item_understood(const std::string& item) noexcept {
  try {
    documented::Rules scratch;
    // The gate has the setting's bytes; the items' keys and numbers are ASCII, a name's letters are only kept.
    std::wstring wide;
    for (const char c : item) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return documented::read_item(wide, scratch);
  } catch (...) {
    return false;
  }
}

}  // namespace tavo::sys

#endif
