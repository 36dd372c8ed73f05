#pragma once
// "Windows as documented": behaviour of a user's Windows that Wine does not show, played by the door of the
// test build when a test switches it on (off by default, so every other test sees Wine as it is). The
// shipped program has none of it: each rule is then a constant.

#include <windows.h>
#include <restartmanager.h>

#include <cstddef>
#include <string>

namespace tavo::sys::documented {

// CreateDirectoryW's own limit: the folder's path must leave room for an 8.3 name (MAX_PATH - 12).
inline constexpr std::size_t kCreateDirectoryLimit = MAX_PATH - 12;

#if defined(TAVO_TEST_BUILD)
// Whether `path` is refused as too long (the last error then set); `limit` is the first refused length.
bool refuses_path(const wchar_t* path, std::size_t limit = MAX_PATH) noexcept;
// Marks the entry `name` (a path or a bare name) as a reparse point when a test chose it.
void mark_entry(const wchar_t* name, DWORD& attributes, DWORD* reparse_tag) noexcept;
void mark_handle(HANDLE handle, DWORD& attributes, DWORD* reparse_tag) noexcept;
// The same for every entry of a folder's batch (FileFullDirectoryInfo), which tells no tag.
void mark_listed(FILE_FULL_DIR_INFO* entries) noexcept;
// Whether the rename of the folder `from` is refused now because a scanner holds a file inside (the last error
// then set). The rename of a file is never held.
bool holds_rename(const wchar_t* from) noexcept;
// The same for the rename of the open file or folder `handle` (SetFileInformationByHandle).
bool holds_rename_of(HANDLE handle) noexcept;
// Whether NtFlushBuffersFileEx is played (`result` then holds its status): the routine that Wine's ntdll lacks,
// on a volume whose file system takes FLUSH_FLAGS_NO_SYNC or refuses it.
bool plays_flush_ex(HANDLE handle, ULONG flags, LONG& result) noexcept;
// Whether RmGetList's answer is played (`result` then holds its return value): while the rename is held (or
// before it is first tried), the holder that a test chose holds the files.
bool plays_holder(UINT* needed, UINT* count, RM_PROCESS_INFO* applications, DWORD* reboot_reasons,
                  DWORD& result) noexcept;
// A volume as small as a test chose: the bytes available to the caller, at most the rule's.
void play_free_space(ULONGLONG& available) noexcept;
// A volume formatted with the cluster size that a test chose: the sectors per cluster that make it.
void play_cluster(DWORD& sectors_per_cluster, DWORD& bytes_per_sector) noexcept;
// Whether GetShortPathNameW's answer is played (`result` then holds its return value): on a volume without short
// names every element keeps its long name; an element that a test gave a short name is named by it.
bool plays_short_name(const wchar_t* long_path, wchar_t* buffer, DWORD size, DWORD& result) noexcept;
// Whether WNetGetUniversalNameW's answer is played (`result` then holds its return value): a path on a drive
// that a test mapped to a share.
bool plays_mapped_drive(const wchar_t* local_path, DWORD level, void* buffer, DWORD* size, DWORD& result) noexcept;
// Whether GetTokenInformation's TokenUser answer is played (`result` then holds its return value): the process
// runs as the service account that a test chose.
bool plays_token_user(TOKEN_INFORMATION_CLASS kind, void* buffer, DWORD size, DWORD* needed, BOOL& result) noexcept;
// The session and the window station's flags of a process started by a service or a task without a logged-on
// user, as a test chose them.
void play_session(DWORD& session) noexcept;
void play_window_station_flags(int index, void* info, DWORD size) noexcept;
// Drive letters of the user's logon session (subst, mapped): QueryDosDeviceW's answer for a subst drive; the
// path that a file call by a subst drive reaches (empty: `path` is on none); the path a handle on a mapped drive
// was opened by, kept until it is closed, and GetFinalPathNameByHandleW's answer for it; whether an elevated
// launch of `file` fails because the elevated token does not see its drive (the last error then set).
bool plays_dos_device(const wchar_t* device, wchar_t* buffer, DWORD size, DWORD& result) noexcept;
std::wstring substituted_path(const wchar_t* path);
void opened(HANDLE handle, const wchar_t* path) noexcept;
void closed(HANDLE handle) noexcept;
bool plays_final_path(HANDLE handle, wchar_t* buffer, DWORD size, DWORD flags, DWORD& result) noexcept;
bool hides_from_elevation(const wchar_t* verb, const wchar_t* file) noexcept;
// Whether CreateDirectoryW of `path` is refused because a folder above it is protected (the last error then set).
bool protects_folder(const wchar_t* path) noexcept;
// A folder made (or renamed into place) at `path`, which a scanner then holds; whether an open of `path` with
// `access` and `share` is refused meanwhile (the last error then set).
void made_folder(const wchar_t* path) noexcept;
bool holds_new_folder(const wchar_t* path, DWORD access, DWORD share) noexcept;
#else
inline constexpr bool plays_token_user(TOKEN_INFORMATION_CLASS, void*, DWORD, DWORD*, BOOL&) noexcept { return false; }
inline void play_session(DWORD&) noexcept {}
inline void play_window_station_flags(int, void*, DWORD) noexcept {}
inline constexpr bool plays_dos_device(const wchar_t*, wchar_t*, DWORD, DWORD&) noexcept { return false; }
inline std::wstring substituted_path(const wchar_t*) { return {}; }
inline void opened(HANDLE, const wchar_t*) noexcept {}
inline void closed(HANDLE) noexcept {}
inline constexpr bool plays_final_path(HANDLE, wchar_t*, DWORD, DWORD, DWORD&) noexcept { return false; }
inline constexpr bool hides_from_elevation(const wchar_t*, const wchar_t*) noexcept { return false; }
inline constexpr bool protects_folder(const wchar_t*) noexcept { return false; }
inline void made_folder(const wchar_t*) noexcept {}
inline constexpr bool holds_new_folder(const wchar_t*, DWORD, DWORD) noexcept { return false; }
inline void play_free_space(ULONGLONG&) noexcept {}
inline void play_cluster(DWORD&, DWORD&) noexcept {}
inline constexpr bool refuses_path(const wchar_t*, std::size_t = MAX_PATH) noexcept { return false; }
inline void mark_entry(const wchar_t*, DWORD&, DWORD*) noexcept {}
inline void mark_handle(HANDLE, DWORD&, DWORD*) noexcept {}
inline void mark_listed(FILE_FULL_DIR_INFO*) noexcept {}
inline constexpr bool holds_rename(const wchar_t*) noexcept { return false; }
inline constexpr bool holds_rename_of(HANDLE) noexcept { return false; }
inline constexpr bool plays_flush_ex(HANDLE, ULONG, LONG&) noexcept { return false; }
inline constexpr bool plays_holder(UINT*, UINT*, RM_PROCESS_INFO*, DWORD*, DWORD&) noexcept { return false; }
inline constexpr bool plays_short_name(const wchar_t*, wchar_t*, DWORD, DWORD&) noexcept { return false; }
inline constexpr bool plays_mapped_drive(const wchar_t*, DWORD, void*, DWORD*, DWORD&) noexcept { return false; }
#endif

}  // namespace tavo::sys::documented
