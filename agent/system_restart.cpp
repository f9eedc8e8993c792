#include "system_restart.h"

#include <windows.h>

#include "debug_log.h"
#include "unique_handle.h"

namespace agent {
namespace {

// Planned, operating system (SHTDN_REASON_FLAG_PLANNED |
// SHTDN_REASON_MAJOR_OPERATINGSYSTEM).
constexpr DWORD kShutdownReason = 0x80020000;

bool EnableShutdownPrivilege(const kd::DebugLog& log) {
  kd::UniqueHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) return false;
  TOKEN_PRIVILEGES privileges = {};
  if (!::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) {
    log(L"LookupPrivilegeValue failed");
    return false;
  }
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  ::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
  // AdjustTokenPrivileges succeeds also when it could not enable it.
  if (::GetLastError() != ERROR_SUCCESS) {
    log(L"AdjustTokenPrivileges failed");
    return false;
  }
  return true;
}

void EndSession(UINT how, const kd::DebugLog& log) {
  // Without the privilege the request is refused and says so itself.
  EnableShutdownPrivilege(log);
  if (!::ExitWindowsEx(how | EWX_FORCE, kShutdownReason)) log(L"ExitWindowsEx failed");
}

}  // namespace

void ForcedRestart(const kd::DebugLog& log) { EndSession(EWX_REBOOT, log); }

void ForcedShutdown(const kd::DebugLog& log) { EndSession(EWX_SHUTDOWN, log); }

}  // namespace agent
