#pragma once
// The door: every Win32 call of the program that touches files, folders or other processes, one function each with
// the call's own name and parameters, defined in calls_win.cpp so that only the door's own objects import the
// system's functions (scripts/check-door-objects reads them). In the shipped program each is the call itself; in the
// test build each passes the gate first, which may fail it (GetLastError then holds the planned code) or run a
// test's hook just before it, and plays the "Windows as documented" rules that a test switched on. Each takes, last,
// where it was called from (Site, filled in at the caller; nothing in the shipped program). Nothing outside src/sys
// makes these calls directly.

#include <windows.h>
#include <restartmanager.h>
#include <shellapi.h>
#include <winnetwk.h>
#include <winternl.h>

#include "sys/documented_win.hpp"
#include "sys/gate.hpp"

namespace tavo::sys {

// A read of the clock: nothing to fail, so it passes no gate and is not counted.
void GetLocalTime(SYSTEMTIME* now) noexcept;

// Files and folders.
// A subst drive that a test made reaches its folder; a new folder that a scanner holds refuses opens that
// conflict with its holder's.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE template_file, Site site = Site::here()) noexcept;
// A refused close still closes: the handle is not to be used again either way.
BOOL CloseHandle(HANDLE handle, Site site = Site::here()) noexcept;
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped,
              Site site = Site::here()) noexcept;
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped,
               Site site = Site::here()) noexcept;
BOOL SetEndOfFile(HANDLE file, Site site = Site::here()) noexcept;
BOOL FlushFileBuffers(HANDLE file, Site site = Site::here()) noexcept;
// A file's data flush without the storage's cache flush (FLUSH_FLAGS_NO_SYNC). An ntdll routine, resolved once;
// where it is missing the call fails with ERROR_PROC_NOT_FOUND and the caller flushes with FlushFileBuffers.
// A failure leaves its Win32 code in GetLastError, as the other calls do.
inline constexpr ULONG kFlushFlagsNoSync = 0x00000002;  // FLUSH_FLAGS_NO_SYNC of ntifs.h
NTSTATUS NtFlushBuffersFileEx(HANDLE file, ULONG flags, PVOID parameters, ULONG parameters_size,
                              PIO_STATUS_BLOCK status, Site site = Site::here()) noexcept;
// An open file's information by its native class, for what no GetFileInformationByHandleEx class answers in one
// query: FileNetworkOpenInformation (FILE_NETWORK_OPEN_INFORMATION) holds the times, the size and the attributes
// together. An ntdll routine, resolved once; missing, the call fails with ERROR_PROC_NOT_FOUND. A failure leaves
// its Win32 code in GetLastError, as the other calls do.
// https://learn.microsoft.com/windows/win32/api/winternl/nf-winternl-ntqueryinformationfile
NTSTATUS NtQueryInformationFile(HANDLE file, PIO_STATUS_BLOCK status, PVOID info, ULONG size,
                                FILE_INFORMATION_CLASS kind, Site site = Site::here()) noexcept;
DWORD GetFileType(HANDLE file, Site site = Site::here()) noexcept;
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info,
                                Site site = Site::here()) noexcept;
BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info,
                                  DWORD size, Site site = Site::here()) noexcept;
DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR buffer, DWORD size, DWORD flags,
                                Site site = Site::here()) noexcept;
// The target of an MS-DOS device name (a drive letter): "\??\C:\folder" for a subst drive.
DWORD QueryDosDeviceW(LPCWSTR device, LPWSTR target, DWORD size, Site site = Site::here()) noexcept;
BOOL GetDiskFreeSpaceExW(LPCWSTR folder, PULARGE_INTEGER available, PULARGE_INTEGER total,
                         PULARGE_INTEGER free, Site site = Site::here()) noexcept;
// The root of the volume that `name` lies on (a drive, a share or the folder a volume is mounted at).
BOOL GetVolumePathNameW(LPCWSTR name, LPWSTR volume_path, DWORD size, Site site = Site::here()) noexcept;
BOOL GetDiskFreeSpaceW(LPCWSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                       LPDWORD free_clusters, LPDWORD total_clusters, Site site = Site::here()) noexcept;
DWORD GetFileAttributesW(LPCWSTR name, Site site = Site::here()) noexcept;
BOOL GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info,
                          Site site = Site::here()) noexcept;
BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes, Site site = Site::here()) noexcept;
BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security, Site site = Site::here()) noexcept;
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags, Site site = Site::here()) noexcept;
// The final rename goes through the held folder's own handle (FileRenameInfo); a scanner holding a file inside
// refuses it as it refuses MoveFileExW.
BOOL SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size,
                                Site site = Site::here()) noexcept;
BOOL CopyFileExW(LPCWSTR from, LPCWSTR to, LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel,
                 DWORD flags, Site site = Site::here()) noexcept;
BOOL DeleteFileW(LPCWSTR name, Site site = Site::here()) noexcept;
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file,
                                Site site = Site::here()) noexcept;

// Folder listings: entries that a test made reparse points show the bit and their tag (dwReserved0).
HANDLE FindFirstFileExW(LPCWSTR pattern, FINDEX_INFO_LEVELS level, WIN32_FIND_DATAW* data,
                        FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags,
                        Site site = Site::here()) noexcept;
// A refused FindClose still closes the listing.
BOOL FindClose(HANDLE listing, Site site = Site::here()) noexcept;
BOOL FindNextFileW(HANDLE listing, WIN32_FIND_DATAW* data, Site site = Site::here()) noexcept;

// The Restart Manager (rstrtmgr.dll): which programs hold files open. Its functions return their error instead
// of setting the last error; a refusal returns the planned code. RmGetList plays the holder of a held rename
// when a test chose one.
DWORD RmStartSession(DWORD* session, DWORD flags, WCHAR* key, Site site = Site::here()) noexcept;
DWORD RmRegisterResources(DWORD session, UINT file_count, LPCWSTR* files, UINT application_count,
                          RM_UNIQUE_PROCESS* applications, UINT service_count, LPCWSTR* services,
                          Site site = Site::here()) noexcept;
DWORD RmGetList(DWORD session, UINT* needed, UINT* count, RM_PROCESS_INFO* applications,
                LPDWORD reboot_reasons, Site site = Site::here()) noexcept;
DWORD RmEndSession(DWORD session, Site site = Site::here()) noexcept;

// Processes.
BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES process_security,
                    LPSECURITY_ATTRIBUTES thread_security, BOOL inherit, DWORD flags, LPVOID environment,
                    LPCWSTR directory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info,
                    Site site = Site::here()) noexcept;
// Keeps the program and folder it was given; a program on a drive letter that only the user's logon session
// has is not found by the elevated token.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info, Site site = Site::here()) noexcept;
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds, Site site = Site::here()) noexcept;
// Waits without a time limit until `object` is signalled, serving the calling thread's messages meanwhile
// (MsgWaitForMultipleObjectsEx; this_process_win.cpp), as the final rename's pauses do: a thread that has windows,
// COM's own window of a single-threaded apartment included, must not wait in WaitForSingleObject, or every
// program that sends to all windows hangs with it. WAIT_OBJECT_0, or WAIT_FAILED with the last error set. The
// gate counts one call "MsgWaitForMultipleObjectsEx" per wait, however many messages come meanwhile.
DWORD wait_serving_messages(HANDLE object) noexcept;
BOOL GetExitCodeProcess(HANDLE process, LPDWORD code, Site site = Site::here()) noexcept;

// The progress window's own thread, and the event by which it says that its window is there: made on the run's
// thread, they pass the gate. The hand-over passes none: SetEvent is the window's thread's, and the gate keeps
// the run's thread's calls alone, in their order; a failed wait would leave the run not knowing whether the
// window is there, with nothing to do about it.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initial_state, LPCWSTR name,
                    Site site = Site::here()) noexcept;
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD thread_id, Site site = Site::here()) noexcept;
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds) noexcept;
BOOL SetEvent(HANDLE event) noexcept;
// The tick count, for pacing the window's redraws: a read of the clock, not failed and not counted.
ULONGLONG GetTickCount64() noexcept;

// Who runs the process, and where: whether anybody can see a window of it, and whose Documents folder it has.
HANDLE GetCurrentProcess() noexcept;
BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token, Site site = Site::here()) noexcept;
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD size,
                         PDWORD needed, Site site = Site::here()) noexcept;
BOOL IsWellKnownSid(PSID sid, WELL_KNOWN_SID_TYPE type) noexcept;
BOOL ProcessIdToSessionId(DWORD process, DWORD* session, Site site = Site::here()) noexcept;
HWINSTA GetProcessWindowStation(Site site = Site::here()) noexcept;
BOOL GetUserObjectInformationW(HANDLE object, int index, PVOID info, DWORD size, LPDWORD needed,
                               Site site = Site::here()) noexcept;

// Names of the process and its folders: not failed by the switch, they change nothing.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) noexcept;
DWORD GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* file_part) noexcept;
DWORD GetTempPathW(DWORD size, LPWSTR buffer, Site site = Site::here()) noexcept;
LPWSTR GetCommandLineW() noexcept;
LPWSTR* CommandLineToArgvW(LPCWSTR command_line, int* count) noexcept;
DWORD GetCurrentProcessId() noexcept;
void Sleep(DWORD milliseconds) noexcept;
HANDLE GetStdHandle(DWORD which) noexcept;
BOOL GetConsoleMode(HANDLE console, LPDWORD mode) noexcept;

// Long paths: the settings writer rewrites its file on the one handle it read it with; the calls that take no
// "\\?\" (a program to start, its folder) are given the 8.3 short name of a long path.
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER position, DWORD method,
                      Site site = Site::here()) noexcept;
DWORD GetShortPathNameW(LPCWSTR long_path, LPWSTR buffer, DWORD size, Site site = Site::here()) noexcept;

// Network drives (mpr.dll): the UNC name of a path on a mapped drive. Returns its error, as the WNet calls do.
DWORD WNetGetUniversalNameW(LPCWSTR local_path, DWORD level, LPVOID buffer, LPDWORD size,
                            Site site = Site::here()) noexcept;

}  // namespace tavo::sys
