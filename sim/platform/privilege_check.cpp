// PrivilegeCheck as Windows answers it. Wine's reports every privilege as
// not enabled, even one the token holds enabled; Windows checks a client's
// impersonation token (ERROR_NO_IMPERSONATION_TOKEN for a primary token,
// ERROR_BAD_IMPERSONATION_LEVEL below identification) and marks each
// enabled privilege of the set SE_PRIVILEGE_USED_FOR_ACCESS. Journal:
// identity PrivilegeCheck (count, all, result, error).
#include <windows.h>

#include <vector>

#include "journal.h"

namespace {

BOOL Answer(sim::journal::Details& details, BOOL ok, DWORD error, DWORD before) {
  sim::journal::Append(L"identity", L"PrivilegeCheck", details.Add(L"ok", ok ? 1 : 0).Add(L"error", ok ? 0 : error));
  ::SetLastError(ok ? before : error);
  return ok;
}

bool Enabled(const TOKEN_PRIVILEGES& held, const LUID& luid) {
  for (DWORD i = 0; i < held.PrivilegeCount; ++i) {
    const LUID_AND_ATTRIBUTES& p = held.Privileges[i];
    if (p.Luid.LowPart == luid.LowPart && p.Luid.HighPart == luid.HighPart) {
      return (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
  }
  return false;
}

}  // namespace

extern "C" BOOL WINAPI Sim_PrivilegeCheck(HANDLE clientToken, PPRIVILEGE_SET required, LPBOOL result) {
  const DWORD before = ::GetLastError();
  sim::journal::Details details;
  if (required == nullptr || result == nullptr) return Answer(details, FALSE, ERROR_NOACCESS, before);
  const bool all = (required->Control & PRIVILEGE_SET_ALL_NECESSARY) != 0;
  details.Add(L"count", required->PrivilegeCount).Add(L"all", all ? 1 : 0);
  TOKEN_TYPE type = TokenPrimary;
  DWORD size = 0;
  if (!::GetTokenInformation(clientToken, TokenType, &type, sizeof(type), &size)) {
    return Answer(details, FALSE, ::GetLastError(), before);
  }
  if (type != TokenImpersonation) return Answer(details, FALSE, ERROR_NO_IMPERSONATION_TOKEN, before);
  SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
  if (!::GetTokenInformation(clientToken, TokenImpersonationLevel, &level, sizeof(level), &size)) {
    return Answer(details, FALSE, ::GetLastError(), before);
  }
  if (level < SecurityIdentification) return Answer(details, FALSE, ERROR_BAD_IMPERSONATION_LEVEL, before);
  ::GetTokenInformation(clientToken, TokenPrivileges, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || !::GetTokenInformation(clientToken, TokenPrivileges, buffer.data(), size, &size)) {
    return Answer(details, FALSE, ::GetLastError(), before);
  }
  const auto& held = *reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
  DWORD enabled = 0;
  for (DWORD i = 0; i < required->PrivilegeCount; ++i) {
    LUID_AND_ATTRIBUTES& wanted = required->Privilege[i];
    if (Enabled(held, wanted.Luid)) {
      wanted.Attributes |= SE_PRIVILEGE_USED_FOR_ACCESS;
      ++enabled;
    }
  }
  *result = all ? enabled == required->PrivilegeCount : enabled > 0;
  details.Add(L"result", *result ? 1 : 0);
  return Answer(details, TRUE, ERROR_SUCCESS, before);
}
