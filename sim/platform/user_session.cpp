// The one interactive user's session: WTSQueryUserToken and
// CreateProcessAsUserW as a service (or an elevated agent) uses them to
// start a program on the user's desktop. Wine hands any caller a token for
// any session and accepts an impersonation token for a new process; here
// both are checked as Windows checks them, and launches are journalled.
// The console session itself is Wine's (the session of every process).
//
// Machine state: HKLM\SOFTWARE\VirtualNotebook\Machine\Session
//   UserLoggedOn  0 when nobody is logged on at the console (no token)
#include <windows.h>
#include <wtsapi32.h>

#include "journal.h"
#include "machine_profile.h"
#include "system_identity.h"
#include "token_privileges.h"
#include "unique_handle.h"

namespace {

BOOL Refuse(const wchar_t* event, sim::journal::Details& details, const wchar_t* why, DWORD error) {
  sim::journal::Append(L"session", event, details.Add(L"result", why));
  ::SetLastError(error);
  return FALSE;
}

DWORD ConsoleSession() {
  DWORD session = 0;
  return ::ProcessIdToSessionId(::GetCurrentProcessId(), &session) ? session : 0;
}

using CreateProcessAsUserWFn = BOOL(WINAPI*)(HANDLE, LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                                             BOOL, DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION);

CreateProcessAsUserWFn WineCreateProcessAsUserW() {
  HMODULE advapi = ::GetModuleHandleW(L"advapi32.dll");
  return advapi ? reinterpret_cast<CreateProcessAsUserWFn>(
                      reinterpret_cast<void*>(::GetProcAddress(advapi, "CreateProcessAsUserW")))
                : nullptr;
}

}  // namespace

extern "C" BOOL WINAPI Sim_WTSQueryUserToken(ULONG sessionId, PHANDLE token) {
  sim::journal::Details details;
  details.Add(L"sessionId", sessionId);
  if (token == nullptr) return Refuse(L"WTSQueryUserToken", details, L"parameter", ERROR_INVALID_PARAMETER);
  // Only the system's own services may ask: SE_TCB_NAME is the local system
  // account's alone, an administrator's elevated program does not hold it
  // (Wine's tokens all list it).
  if (sim::seam::CallerUserSid() != sim::seam::kSystemSid ||
      !sim::seam::CallerHasPrivilege(SE_TCB_NAME, sim::seam::PrivilegeNeed::kHeld)) {
    return Refuse(L"WTSQueryUserToken", details, L"privilege", ERROR_PRIVILEGE_NOT_HELD);
  }
  // Session 0 holds services and never a user.
  if (sessionId == 0) return Refuse(L"WTSQueryUserToken", details, L"no-user", ERROR_NO_TOKEN);
  if (sessionId != ConsoleSession()) {
    return Refuse(L"WTSQueryUserToken", details, L"no-session", ERROR_CTX_WINSTATION_NOT_FOUND);
  }
  if (sim::ReadMachineDword(L"Session", L"UserLoggedOn", 1) == 0) {
    return Refuse(L"WTSQueryUserToken", details, L"no-user", ERROR_NO_TOKEN);
  }
  // The interactive user is the prefix's one user: a primary token of it.
  kd::UniqueHandle own;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ALL_ACCESS, own.put())) {
    const DWORD error = ::GetLastError();
    return Refuse(L"WTSQueryUserToken", details, L"token", error);
  }
  HANDLE primary = nullptr;
  if (!::DuplicateTokenEx(own.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary)) {
    const DWORD error = ::GetLastError();
    return Refuse(L"WTSQueryUserToken", details, L"token", error);
  }
  *token = primary;
  sim::journal::Append(L"session", L"WTSQueryUserToken", details.Add(L"result", L"token"));
  return TRUE;
}

extern "C" BOOL WINAPI Sim_CreateProcessAsUserW(HANDLE token, LPCWSTR application, LPWSTR commandLine,
                                                LPSECURITY_ATTRIBUTES processAttributes,
                                                LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                                                DWORD flags, LPVOID environment, LPCWSTR currentDirectory,
                                                LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info) {
  sim::journal::Details details;
  details.Add(L"application", application ? application : L"")
      .Add(L"commandLine", commandLine ? commandLine : L"")
      .AddHex(L"flags", flags)
      .Add(L"environment", environment ? 1 : 0)
      .Add(L"desktop", startup && startup->lpDesktop ? startup->lpDesktop : L"");
  if (token != nullptr) {
    TOKEN_TYPE type = TokenImpersonation;
    DWORD size = 0;
    if (!::GetTokenInformation(token, TokenType, &type, sizeof(type), &size)) {
      const DWORD error = ::GetLastError();
      return Refuse(L"CreateProcessAsUserW", details, L"token", error);
    }
    if (type != TokenPrimary) return Refuse(L"CreateProcessAsUserW", details, L"token-type", ERROR_BAD_TOKEN_TYPE);
  }
  CreateProcessAsUserWFn wine = WineCreateProcessAsUserW();
  if (wine == nullptr) return Refuse(L"CreateProcessAsUserW", details, L"unavailable", ERROR_PROC_NOT_FOUND);
  const BOOL ok = wine(token, application, commandLine, processAttributes, threadAttributes, inheritHandles, flags,
                       environment, currentDirectory, startup, info);
  const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
  // A program started with the system's token runs as the system.
  const bool asSystem = ok && info && token && sim::seam::IsSystemToken(token);
  if (asSystem) sim::seam::RememberSystemProcess(info->dwProcessId);
  details.Add(L"result", ok ? L"created" : L"failed").Add(L"error", error);
  if (ok && info) details.Add(L"pid", info->dwProcessId).Add(L"user", token ? sim::seam::TokenUserSid(token) : L"");
  sim::journal::Append(L"session", L"CreateProcessAsUserW", details);
  ::SetLastError(error);
  return ok;
}
