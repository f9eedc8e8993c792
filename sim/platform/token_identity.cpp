// Token users and impersonation as Windows answers them (system_identity.h):
// GetTokenInformation names the local system account as the user of a
// system token; ImpersonateLoggedOnUser with one makes the thread's
// identity the system's until RevertToSelf; duplicates of a system token
// stay the system's. Everything else is Wine's. Journal component
// "identity": the TokenUser answers, impersonations and reverts.
#include <windows.h>
#include <sddl.h>

#include <string>

#include "journal.h"
#include "system_identity.h"
#include "unique_handle.h"
#include "wine_function.h"

namespace {

using sim::seam::WineFunction;

using GetTokenInformationFn = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
using ImpersonateLoggedOnUserFn = BOOL(WINAPI*)(HANDLE);
using RevertToSelfFn = BOOL(WINAPI*)();
using DuplicateTokenExFn = BOOL(WINAPI*)(HANDLE, DWORD, LPSECURITY_ATTRIBUTES, SECURITY_IMPERSONATION_LEVEL,
                                         TOKEN_TYPE, PHANDLE);
using DuplicateTokenFn = BOOL(WINAPI*)(HANDLE, SECURITY_IMPERSONATION_LEVEL, PHANDLE);

// The thread's own token, if it impersonates.
kd::UniqueHandle ThreadToken() {
  kd::UniqueHandle token;
  ::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.put());
  return token;
}

std::wstring SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return L"?";
  kd::UniqueLocalMem owner(text);
  return text;
}

BOOL SystemTokenUser(LPVOID information, DWORD length, PDWORD returned) {
  PSID system = nullptr;
  if (!::ConvertStringSidToSidW(sim::seam::kSystemSid, &system)) return FALSE;
  kd::UniqueLocalMem owner(system);
  const DWORD sidLength = ::GetLengthSid(system);
  const DWORD needed = static_cast<DWORD>(sizeof(TOKEN_USER)) + sidLength;
  if (returned == nullptr) {
    ::SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  *returned = needed;
  if (information == nullptr || length < needed) {
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* user = static_cast<TOKEN_USER*>(information);
  BYTE* sid = static_cast<BYTE*>(information) + sizeof(TOKEN_USER);
  ::CopySid(sidLength, sid, system);
  user->User.Sid = sid;
  user->User.Attributes = 0;
  return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI Sim_GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS type, LPVOID information,
                                               DWORD length, PDWORD returned) {
  static const auto wine = WineFunction<GetTokenInformationFn>(L"advapi32.dll", "GetTokenInformation");
  if (type != TokenUser) return wine(token, type, information, length, returned);
  // A success leaves the caller's last error as it was, as Windows does.
  const DWORD before = ::GetLastError();
  std::wstring process;
  if (!sim::seam::IsSystemToken(token, &process)) {
    const BOOL ok = wine(token, type, information, length, returned);
    const DWORD error = ok ? before : ::GetLastError();
    // The size query before the real call is not worth a line.
    if (information != nullptr) {
      sim::journal::Append(L"identity", L"GetTokenInformation",
                           sim::journal::Details()
                               .Add(L"class", L"TokenUser")
                               .Add(L"user", ok ? SidText(static_cast<TOKEN_USER*>(information)->User.Sid)
                                                : std::wstring(L"-"))
                               .Add(L"ok", ok ? 1 : 0));
    }
    ::SetLastError(error);
    return ok;
  }
  const BOOL ok = SystemTokenUser(information, length, returned);
  const DWORD error = ok ? before : ::GetLastError();
  if (information != nullptr) {
    sim::journal::Append(L"identity", L"GetTokenInformation",
                         sim::journal::Details()
                             .Add(L"class", L"TokenUser")
                             .Add(L"user", sim::seam::kSystemSid)
                             .Add(L"tokenOf", process)
                             .Add(L"ok", ok ? 1 : 0));
  }
  ::SetLastError(error);
  return ok;
}

extern "C" BOOL WINAPI Sim_ImpersonateLoggedOnUser(HANDLE token) {
  static const auto wine = WineFunction<ImpersonateLoggedOnUserFn>(L"advapi32.dll", "ImpersonateLoggedOnUser");
  const DWORD before = ::GetLastError();
  std::wstring process;
  const bool system = sim::seam::IsSystemToken(token, &process);
  const BOOL ok = wine(token);
  const DWORD error = ok ? before : ::GetLastError();
  // The thread now holds an impersonation token made from the given one.
  if (ok && system) {
    kd::UniqueHandle impersonation = ThreadToken();
    if (impersonation) sim::seam::RememberSystemToken(impersonation.get());
  }
  sim::journal::Details details;
  details.Add(L"user", system ? std::wstring(sim::seam::kSystemSid) : sim::seam::TokenUserSid(token));
  if (system) details.Add(L"tokenOf", process);
  sim::journal::Append(L"identity", L"impersonate", details.Add(L"ok", ok ? 1 : 0).Add(L"error", error));
  ::SetLastError(error);
  return ok;
}

extern "C" BOOL WINAPI Sim_RevertToSelf() {
  static const auto wine = WineFunction<RevertToSelfFn>(L"advapi32.dll", "RevertToSelf");
  const DWORD before = ::GetLastError();
  kd::UniqueHandle impersonation = ThreadToken();
  const std::wstring was = impersonation ? sim::seam::TokenUserSid(impersonation.get()) : std::wstring(L"self");
  impersonation.reset();
  const BOOL ok = wine();
  const DWORD error = ok ? before : ::GetLastError();
  sim::journal::Append(L"identity", L"revert",
                       sim::journal::Details().Add(L"was", was).Add(L"ok", ok ? 1 : 0).Add(L"error", error));
  ::SetLastError(error);
  return ok;
}

extern "C" BOOL WINAPI Sim_DuplicateTokenEx(HANDLE existing, DWORD access, LPSECURITY_ATTRIBUTES attributes,
                                            SECURITY_IMPERSONATION_LEVEL level, TOKEN_TYPE type, PHANDLE duplicate) {
  static const auto wine = WineFunction<DuplicateTokenExFn>(L"advapi32.dll", "DuplicateTokenEx");
  const DWORD before = ::GetLastError();
  const BOOL ok = wine(existing, access, attributes, level, type, duplicate);
  const DWORD error = ok ? before : ::GetLastError();
  if (ok && sim::seam::IsSystemToken(existing)) sim::seam::RememberSystemToken(*duplicate);
  ::SetLastError(error);
  return ok;
}

extern "C" BOOL WINAPI Sim_DuplicateToken(HANDLE existing, SECURITY_IMPERSONATION_LEVEL level, PHANDLE duplicate) {
  static const auto wine = WineFunction<DuplicateTokenFn>(L"advapi32.dll", "DuplicateToken");
  const DWORD before = ::GetLastError();
  const BOOL ok = wine(existing, level, duplicate);
  const DWORD error = ok ? before : ::GetLastError();
  if (ok && sim::seam::IsSystemToken(existing)) sim::seam::RememberSystemToken(*duplicate);
  ::SetLastError(error);
  return ok;
}
