// The door's calls, out of line: the system's functions are referenced from the door's own objects only,
// so that an object of a layer above that references one made the call itself (scripts/check-door-objects).

#include "sys/calls_win.hpp"

namespace tavo::sys {

namespace detail {
inline bool refused_path(const char* call, const Site& site,
                         const wchar_t* path, std::size_t limit = MAX_PATH) noexcept {
  return refused(call, site, Target::named(path)) || documented::refuses_path(path, limit);
}
inline Target open(HANDLE handle) noexcept { return Target::open(reinterpret_cast<std::intptr_t>(handle)); }
// What an elevated launch was given as the owner of its consent prompt, in words a test compares.
inline const char* owner_kind(HWND owner) noexcept {
  if (owner == nullptr) return "owner=none";
  DWORD process = 0;
  ::GetWindowThreadProcessId(owner, &process);
  if (process != ::GetCurrentProcessId()) return "owner=window of another process";
  return ::IsWindowVisible(owner) ? "owner=visible window of this process" : "owner=hidden window of this process";
}
inline bool refused_paths(const char* call, const Site& site, const wchar_t* a, const wchar_t* b) noexcept {
  return refused(call, site, Target::named(a), Target::named(b)) || documented::refuses_path(a) ||
         documented::refuses_path(b);
}
using NtFlushBuffersFileExRoutine = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PIO_STATUS_BLOCK);
using NtQueryInformationFileRoutine = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
using RtlNtStatusToDosErrorRoutine = ULONG(NTAPI*)(NTSTATUS);
template <typename Routine>
Routine ntdll_routine(const char* name) noexcept {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll == nullptr ? nullptr : reinterpret_cast<Routine>(reinterpret_cast<void*>(::GetProcAddress(ntdll, name)));
}
// A failed status as the Win32 code in GetLastError, as a kernel32 call leaves it.
void set_last_error_of(NTSTATUS status) noexcept {
  static const auto to_win32 = ntdll_routine<RtlNtStatusToDosErrorRoutine>("RtlNtStatusToDosError");
  ::SetLastError(to_win32 != nullptr ? to_win32(status) : ERROR_GEN_FAILURE);
}
}  // namespace detail

void GetLocalTime(SYSTEMTIME* now) noexcept { ::GetLocalTime(now); }
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE template_file, Site site) noexcept {
  if (detail::refused_path("CreateFileW", site, name) || documented::holds_new_folder(name, access, share)) {
    return INVALID_HANDLE_VALUE;
  }
  const std::wstring substituted = documented::substituted_path(name);
  const HANDLE handle = ::CreateFileW(substituted.empty() ? name : substituted.c_str(), access, share, security,
                                      disposition, flags, template_file);
  documented::opened(handle, name);
  if (handle != INVALID_HANDLE_VALUE) note_open(reinterpret_cast<std::intptr_t>(handle), site);
  return handle;
}
BOOL CloseHandle(HANDLE handle, Site site) noexcept {
  documented::closed(handle);
  if (!refused_close("CloseHandle", site, reinterpret_cast<std::intptr_t>(handle))) return ::CloseHandle(handle);
  const DWORD planned = ::GetLastError();
  ::CloseHandle(handle);
  ::SetLastError(planned);
  return FALSE;
}
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped,
              Site site) noexcept {
  return refused("ReadFile", site, detail::open(file)) ? FALSE : ::ReadFile(file, buffer, size, read, overlapped);
}
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped,
               Site site) noexcept {
  return refused("WriteFile", site, detail::open(file)) ? FALSE
                                                        : ::WriteFile(file, buffer, size, written, overlapped);
}
BOOL SetEndOfFile(HANDLE file, Site site) noexcept {
  return refused("SetEndOfFile", site, detail::open(file)) ? FALSE : ::SetEndOfFile(file);
}
BOOL FlushFileBuffers(HANDLE file, Site site) noexcept {
  return refused("FlushFileBuffers", site, detail::open(file)) ? FALSE : ::FlushFileBuffers(file);
}
NTSTATUS NtFlushBuffersFileEx(HANDLE file, ULONG flags, PVOID parameters, ULONG parameters_size,
                              PIO_STATUS_BLOCK status, Site site) noexcept {
  constexpr NTSTATUS kUnsuccessful = static_cast<NTSTATUS>(0xC0000001L);
  // GetLastError holds the planned code.
  if (refused("NtFlushBuffersFileEx", site, detail::open(file))) return kUnsuccessful;
  static const auto routine = detail::ntdll_routine<detail::NtFlushBuffersFileExRoutine>("NtFlushBuffersFileEx");
  NTSTATUS played = 0;
  if (documented::plays_flush_ex(file, flags, played)) return played;  // the last error set by the rule
  if (routine == nullptr) {
    ::SetLastError(ERROR_PROC_NOT_FOUND);
    return kUnsuccessful;
  }
  const NTSTATUS result = routine(file, flags, parameters, parameters_size, status);
  if (result < 0) detail::set_last_error_of(result);
  return result;
}
NTSTATUS NtQueryInformationFile(HANDLE file, PIO_STATUS_BLOCK status, PVOID info, ULONG size,
                                FILE_INFORMATION_CLASS kind, Site site) noexcept {
  constexpr NTSTATUS kUnsuccessful = static_cast<NTSTATUS>(0xC0000001L);
  // GetLastError holds the planned code.
  if (refused("NtQueryInformationFile", site, detail::open(file))) return kUnsuccessful;
  static const auto routine = detail::ntdll_routine<detail::NtQueryInformationFileRoutine>("NtQueryInformationFile");
  if (routine == nullptr) {
    ::SetLastError(ERROR_PROC_NOT_FOUND);
    return kUnsuccessful;
  }
  const NTSTATUS result = routine(file, status, info, size, kind);
  if (result < 0) {
    detail::set_last_error_of(result);
  } else if (kind == FileNetworkOpenInformation) {
    documented::mark_handle(file, static_cast<FILE_NETWORK_OPEN_INFORMATION*>(info)->FileAttributes, nullptr);
  }
  return result;
}
DWORD GetFileType(HANDLE file, Site site) noexcept {
  if (refused("GetFileType", site, detail::open(file))) return FILE_TYPE_UNKNOWN;
  return ::GetFileType(file);
}
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info,
                                Site site) noexcept {
  if (refused("GetFileInformationByHandle", site, detail::open(file)) || !::GetFileInformationByHandle(file, info)) {
    return FALSE;
  }
  documented::mark_handle(file, info->dwFileAttributes, nullptr);
  return TRUE;
}
BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info,
                                  DWORD size, Site site) noexcept {
  if (refused("GetFileInformationByHandleEx", site, detail::open(file)) ||
      !::GetFileInformationByHandleEx(file, kind, info, size)) return FALSE;
  if (kind == FileAttributeTagInfo) {
    auto* tag_info = static_cast<FILE_ATTRIBUTE_TAG_INFO*>(info);
    documented::mark_handle(file, tag_info->FileAttributes, &tag_info->ReparseTag);
  } else if (kind == FileBasicInfo) {
    documented::mark_handle(file, static_cast<FILE_BASIC_INFO*>(info)->FileAttributes, nullptr);
  } else if (kind == FileFullDirectoryInfo) {
    documented::mark_listed(static_cast<FILE_FULL_DIR_INFO*>(info));
  }
  return TRUE;
}
DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR buffer, DWORD size, DWORD flags,
                                Site site) noexcept {
  if (refused("GetFinalPathNameByHandleW", site, detail::open(file))) return 0;
  DWORD played = 0;
  if (documented::plays_final_path(file, buffer, size, flags, played)) return played;
  return ::GetFinalPathNameByHandleW(file, buffer, size, flags);
}
DWORD QueryDosDeviceW(LPCWSTR device, LPWSTR target, DWORD size, Site site) noexcept {
  if (refused("QueryDosDeviceW", site)) return 0;
  DWORD played = 0;
  if (documented::plays_dos_device(device, target, size, played)) return played;
  return ::QueryDosDeviceW(device, target, size);
}
BOOL GetDiskFreeSpaceExW(LPCWSTR folder, PULARGE_INTEGER available, PULARGE_INTEGER total,
                         PULARGE_INTEGER free, Site site) noexcept {
  if (detail::refused_path("GetDiskFreeSpaceExW", site, folder) ||
      !::GetDiskFreeSpaceExW(folder, available, total, free)) {
    return FALSE;
  }
  if (available != nullptr) documented::play_free_space(available->QuadPart);
  return TRUE;
}
BOOL GetVolumePathNameW(LPCWSTR name, LPWSTR volume_path, DWORD size, Site site) noexcept {
  return detail::refused_path("GetVolumePathNameW", site, name) ? FALSE : ::GetVolumePathNameW(name, volume_path, size);
}
BOOL GetDiskFreeSpaceW(LPCWSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                       LPDWORD free_clusters, LPDWORD total_clusters, Site site) noexcept {
  if (detail::refused_path("GetDiskFreeSpaceW", site, root) ||
      !::GetDiskFreeSpaceW(root, sectors_per_cluster, bytes_per_sector, free_clusters, total_clusters)) {
    return FALSE;
  }
  if (sectors_per_cluster != nullptr && bytes_per_sector != nullptr) {
    documented::play_cluster(*sectors_per_cluster, *bytes_per_sector);
  }
  return TRUE;
}
DWORD GetFileAttributesW(LPCWSTR name, Site site) noexcept {
  if (detail::refused_path("GetFileAttributesW", site, name)) return INVALID_FILE_ATTRIBUTES;
  DWORD attributes = ::GetFileAttributesW(name);
  if (attributes != INVALID_FILE_ATTRIBUTES) documented::mark_entry(name, attributes, nullptr);
  return attributes;
}
BOOL GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info,
                          Site site) noexcept {
  if (detail::refused_path("GetFileAttributesExW", site, name) ||
      !::GetFileAttributesExW(name, level, info)) return FALSE;
  documented::mark_entry(name, static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info)->dwFileAttributes, nullptr);
  return TRUE;
}
BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes, Site site) noexcept {
  return detail::refused_path("SetFileAttributesW", site, name) ? FALSE : ::SetFileAttributesW(name, attributes);
}
BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security, Site site) noexcept {
  if (detail::refused_path("CreateDirectoryW", site, name, documented::kCreateDirectoryLimit) ||
      documented::protects_folder(name) || !::CreateDirectoryW(name, security)) {
    return FALSE;
  }
  documented::made_folder(name);
  return TRUE;
}
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags, Site site) noexcept {
  note_flags("MoveFileExW", flags);
  if (detail::refused_paths("MoveFileExW", site, from, to) || documented::holds_rename(from)) return FALSE;
  return ::MoveFileExW(from, to, flags);
}
BOOL SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size,
                                Site site) noexcept {
  if (kind == FileRenameInfo) note_flags("SetFileInformationByHandle", static_cast<FILE_RENAME_INFO*>(info)->ReplaceIfExists);
  if (refused("SetFileInformationByHandle", site, detail::open(file),
              kind == FileRenameInfo ? Target::named(static_cast<FILE_RENAME_INFO*>(info)->FileName) : Target{}) ||
      (kind == FileRenameInfo && documented::holds_rename_of(file))) return FALSE;
  if (!::SetFileInformationByHandle(file, kind, info, size)) return FALSE;
  // A folder renamed into place is new where it now is: a scanner looks at it there.
  if (kind == FileRenameInfo) documented::made_folder(static_cast<FILE_RENAME_INFO*>(info)->FileName);
  return TRUE;
}
BOOL CopyFileExW(LPCWSTR from, LPCWSTR to, LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel,
                 DWORD flags, Site site) noexcept {
  return detail::refused_paths("CopyFileExW", site, from, to) ? FALSE
                                                        : ::CopyFileExW(from, to, progress, data, cancel, flags);
}
BOOL DeleteFileW(LPCWSTR name, Site site) noexcept {
  return detail::refused_path("DeleteFileW", site, name) ? FALSE : ::DeleteFileW(name);
}
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file,
                                Site site) noexcept {
  return detail::refused_path("WritePrivateProfileStringW", site, file)
             ? FALSE
             : ::WritePrivateProfileStringW(section, key, value, file);
}
HANDLE FindFirstFileExW(LPCWSTR pattern, FINDEX_INFO_LEVELS level, WIN32_FIND_DATAW* data,
                        FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags,
                        Site site) noexcept {
  if (detail::refused_path("FindFirstFileExW", site, pattern)) return INVALID_HANDLE_VALUE;
  const HANDLE found = ::FindFirstFileExW(pattern, level, data, search, filter, flags);
  if (found != INVALID_HANDLE_VALUE) {
    documented::mark_entry(data->cFileName, data->dwFileAttributes, &data->dwReserved0);
    note_open(reinterpret_cast<std::intptr_t>(found), site);
  }
  return found;
}
BOOL FindClose(HANDLE listing, Site site) noexcept {
  if (!refused_close("FindClose", site, reinterpret_cast<std::intptr_t>(listing), true)) return ::FindClose(listing);
  const DWORD planned = ::GetLastError();
  ::FindClose(listing);
  ::SetLastError(planned);
  return FALSE;
}
BOOL FindNextFileW(HANDLE listing, WIN32_FIND_DATAW* data, Site site) noexcept {
  if (refused("FindNextFileW", site) || !::FindNextFileW(listing, data)) return FALSE;
  documented::mark_entry(data->cFileName, data->dwFileAttributes, &data->dwReserved0);
  return TRUE;
}
DWORD RmStartSession(DWORD* session, DWORD flags, WCHAR* key, Site site) noexcept {
  return refused("RmStartSession", site) ? ::GetLastError() : ::RmStartSession(session, flags, key);
}
DWORD RmRegisterResources(DWORD session, UINT file_count, LPCWSTR* files, UINT application_count,
                          RM_UNIQUE_PROCESS* applications, UINT service_count, LPCWSTR* services,
                          Site site) noexcept {
  return refused("RmRegisterResources", site) ? ::GetLastError()
                                        : ::RmRegisterResources(session, file_count, files, application_count,
                                                                applications, service_count, services);
}
DWORD RmGetList(DWORD session, UINT* needed, UINT* count, RM_PROCESS_INFO* applications,
                LPDWORD reboot_reasons, Site site) noexcept {
  if (refused("RmGetList", site)) return ::GetLastError();
  DWORD played = ERROR_SUCCESS;
  if (documented::plays_holder(needed, count, applications, reboot_reasons, played)) return played;
  return ::RmGetList(session, needed, count, applications, reboot_reasons);
}
DWORD RmEndSession(DWORD session, Site site) noexcept {
  return refused("RmEndSession", site) ? ::GetLastError() : ::RmEndSession(session);
}
BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES process_security,
                    LPSECURITY_ATTRIBUTES thread_security, BOOL inherit, DWORD flags, LPVOID environment,
                    LPCWSTR directory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info,
                    Site site) noexcept {
  return detail::refused_path("CreateProcessW", site, application)
             ? FALSE
             : ::CreateProcessW(application, command_line, process_security, thread_security, inherit, flags,
                                environment, directory, startup, info);
}
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info, Site site) noexcept {
  if (notes_wanted()) note(detail::owner_kind(info->hwnd));
  note_flags("ShellExecuteExW", info->fMask);
  note_texts("ShellExecuteExW", info->lpFile, info->lpDirectory);
  if (detail::refused_path("ShellExecuteExW", site, info->lpFile) ||
      documented::hides_from_elevation(info->lpVerb, info->lpFile)) {
    return FALSE;
  }
  return ::ShellExecuteExW(info);
}
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds, Site site) noexcept {
  return refused("WaitForSingleObject", site) ? WAIT_FAILED : ::WaitForSingleObject(handle, milliseconds);
}
BOOL GetExitCodeProcess(HANDLE process, LPDWORD code, Site site) noexcept {
  return refused("GetExitCodeProcess", site) ? FALSE : ::GetExitCodeProcess(process, code);
}
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initial_state, LPCWSTR name,
                    Site site) noexcept {
  return refused("CreateEventW", site) ? nullptr : ::CreateEventW(security, manual_reset, initial_state, name);
}
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD thread_id, Site site) noexcept {
  return refused("CreateThread", site) ? nullptr
                                       : ::CreateThread(security, stack_size, start, parameter, flags, thread_id);
}
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds) noexcept {
  return ::WaitForMultipleObjects(count, handles, wait_all, milliseconds);
}
BOOL SetEvent(HANDLE event) noexcept { return ::SetEvent(event); }
ULONGLONG GetTickCount64() noexcept { return ::GetTickCount64(); }
HANDLE GetCurrentProcess() noexcept { return ::GetCurrentProcess(); }
BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token, Site site) noexcept {
  return refused("OpenProcessToken", site) ? FALSE : ::OpenProcessToken(process, access, token);
}
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD size,
                         PDWORD needed, Site site) noexcept {
  if (refused("GetTokenInformation", site)) return FALSE;
  BOOL played = FALSE;
  if (documented::plays_token_user(kind, buffer, size, needed, played)) return played;
  return ::GetTokenInformation(token, kind, buffer, size, needed);
}
BOOL IsWellKnownSid(PSID sid, WELL_KNOWN_SID_TYPE type) noexcept { return ::IsWellKnownSid(sid, type); }
BOOL ProcessIdToSessionId(DWORD process, DWORD* session, Site site) noexcept {
  if (refused("ProcessIdToSessionId", site) || !::ProcessIdToSessionId(process, session)) return FALSE;
  documented::play_session(*session);
  return TRUE;
}
HWINSTA GetProcessWindowStation(Site site) noexcept {
  return refused("GetProcessWindowStation", site) ? nullptr : ::GetProcessWindowStation();
}
BOOL GetUserObjectInformationW(HANDLE object, int index, PVOID info, DWORD size, LPDWORD needed,
                               Site site) noexcept {
  if (refused("GetUserObjectInformationW", site) || !::GetUserObjectInformationW(object, index, info, size, needed)) {
    return FALSE;
  }
  documented::play_window_station_flags(index, info, size);
  return TRUE;
}
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) noexcept {
  return ::GetModuleFileNameW(module, buffer, size);
}
DWORD GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* file_part) noexcept {
  return documented::refuses_path(name) ? 0 : ::GetFullPathNameW(name, size, buffer, file_part);
}
DWORD GetTempPathW(DWORD size, LPWSTR buffer, Site site) noexcept {
  return refused("GetTempPathW", site) ? 0 : ::GetTempPathW(size, buffer);
}
LPWSTR GetCommandLineW() noexcept { return ::GetCommandLineW(); }
LPWSTR* CommandLineToArgvW(LPCWSTR command_line, int* count) noexcept {
  return ::CommandLineToArgvW(command_line, count);
}
DWORD GetCurrentProcessId() noexcept { return ::GetCurrentProcessId(); }
void Sleep(DWORD milliseconds) noexcept { ::Sleep(milliseconds); }
HANDLE GetStdHandle(DWORD which) noexcept { return ::GetStdHandle(which); }
BOOL GetConsoleMode(HANDLE console, LPDWORD mode) noexcept { return ::GetConsoleMode(console, mode); }
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER position, DWORD method,
                      Site site) noexcept {
  return refused("SetFilePointerEx", site, detail::open(file)) ? FALSE
                                                               : ::SetFilePointerEx(file, distance, position, method);
}
DWORD GetShortPathNameW(LPCWSTR long_path, LPWSTR buffer, DWORD size, Site site) noexcept {
  if (refused("GetShortPathNameW", site)) return 0;
  DWORD played = 0;
  if (documented::plays_short_name(long_path, buffer, size, played)) return played;
  return ::GetShortPathNameW(long_path, buffer, size);
}
DWORD WNetGetUniversalNameW(LPCWSTR local_path, DWORD level, LPVOID buffer, LPDWORD size,
                            Site site) noexcept {
  if (refused("WNetGetUniversalNameW", site)) return ::GetLastError();
  DWORD played = NO_ERROR;
  if (documented::plays_mapped_drive(local_path, level, buffer, size, played)) return played;
  return ::WNetGetUniversalNameW(local_path, level, buffer, size);
}

}  // namespace tavo::sys
