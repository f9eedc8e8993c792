// GetAllUsersProfileDirectoryW and GetDefaultUserProfileDirectoryW as
// Windows Vista and 7 answer them: the "ProgramData" and "Default"
// directories of the profile list. Wine's first looks for the XP-era
// "AllUsersProfile" value, which its prefixes lack, and fails; its second is
// a stub that always fails.
#include <windows.h>

#include "unique_handle.h"

namespace {

constexpr wchar_t kProfileListKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

bool ReadProfileListPath(const wchar_t* name, wchar_t* expanded, DWORD chars) {
  kd::UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileListKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
    return false;
  }
  wchar_t raw[MAX_PATH] = L"";
  DWORD size = sizeof(raw) - sizeof(wchar_t);
  DWORD type = 0;
  if (::RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(raw), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return false;
  }
  DWORD len = ::ExpandEnvironmentStringsW(raw, expanded, chars);
  return len != 0 && len <= chars;
}

// The directory the value names, with the size rules both functions share.
BOOL AnswerProfileDirectory(const wchar_t* name, LPWSTR profileDir, LPDWORD size) {
  if (size == nullptr) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  wchar_t dir[MAX_PATH];
  if (!ReadProfileListPath(name, dir, MAX_PATH)) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const DWORD needed = ::lstrlenW(dir) + 1;
  if (profileDir == nullptr || *size < needed) {
    *size = needed;
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  ::lstrcpynW(profileDir, dir, needed);
  *size = needed;
  return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI Sim_GetAllUsersProfileDirectoryW(LPWSTR profileDir, LPDWORD size) {
  return AnswerProfileDirectory(L"ProgramData", profileDir, size);
}

extern "C" BOOL WINAPI Sim_GetDefaultUserProfileDirectoryW(LPWSTR profileDir, LPDWORD size) {
  return AnswerProfileDirectory(L"Default", profileDir, size);
}
