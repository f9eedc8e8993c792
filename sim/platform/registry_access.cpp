// RegOpenKeyExW and RegCreateKeyExW with Windows' access check on the one
// key whose ACL the suite meets: the power schemes key
// HKLM\SYSTEM\CurrentControlSet\Control\Power\User\PowerSchemes belongs to
// the system (the power manager writes it); programs, administrators
// included, may read it. Wine's registry grants the prefix's user
// everything, so here an open of that key for writing by a thread whose
// identity is not the local system account (system_identity.h) fails with
// ERROR_ACCESS_DENIED; MAXIMUM_ALLOWED gives such a caller read access.
// Every other open is Wine's, untouched. Opens of the key are journalled
// (component "registry").
#include <windows.h>

#include <string>

#include "journal.h"
#include "power_store.h"
#include "system_identity.h"
#include "wine_function.h"

namespace {

using sim::seam::WineFunction;

using RegOpenKeyExWFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
using RegCreateKeyExWFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, const LPSECURITY_ATTRIBUTES,
                                        PHKEY, LPDWORD);

constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC |
                                WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The key as the suite names it, from HKLM; a trailing backslash is the same key.
bool IsPowerSchemesKey(HKEY root, LPCWSTR path) {
  if (root != HKEY_LOCAL_MACHINE || path == nullptr) return false;
  std::wstring text = path;
  while (!text.empty() && text.back() == L'\\') text.pop_back();
  return ::lstrcmpiW(text.c_str(), sim::power::kSchemesKey) == 0;
}

// The access the caller gets, or false when it is refused.
bool Check(const wchar_t* function, REGSAM* access, sim::journal::Details* details) {
  const std::wstring user = sim::seam::CallerUserSid();
  details->Add(L"key", std::wstring(L"HKLM\\") + sim::power::kSchemesKey).AddHex(L"access", *access).Add(L"user", user);
  if (user == sim::seam::kSystemSid) return true;
  if (*access & MAXIMUM_ALLOWED) *access = (*access & ~MAXIMUM_ALLOWED) | KEY_READ;
  if ((*access & kWriteAccess) == 0) return true;
  sim::journal::Append(L"registry", function, details->Add(L"rc", ERROR_ACCESS_DENIED));
  return false;
}

}  // namespace

extern "C" LONG WINAPI Sim_RegOpenKeyExW(HKEY root, LPCWSTR path, DWORD options, REGSAM access, PHKEY result) {
  static const auto wine = WineFunction<RegOpenKeyExWFn>(L"advapi32.dll", "RegOpenKeyExW");
  if (!IsPowerSchemesKey(root, path)) return wine(root, path, options, access, result);
  // The registry reports by return value; the caller's last error stays.
  const DWORD before = ::GetLastError();
  sim::journal::Details details;
  LONG rc = ERROR_ACCESS_DENIED;
  if (Check(L"RegOpenKeyExW", &access, &details)) {
    rc = wine(root, path, options, access, result);
    sim::journal::Append(L"registry", L"RegOpenKeyExW", details.Add(L"rc", rc));
  } else if (result) {
    *result = nullptr;
  }
  ::SetLastError(before);
  return rc;
}

extern "C" LONG WINAPI Sim_RegCreateKeyExW(HKEY root, LPCWSTR path, DWORD reserved, LPWSTR keyClass, DWORD options,
                                           REGSAM access, const LPSECURITY_ATTRIBUTES security, PHKEY result,
                                           LPDWORD disposition) {
  static const auto wine = WineFunction<RegCreateKeyExWFn>(L"advapi32.dll", "RegCreateKeyExW");
  if (!IsPowerSchemesKey(root, path)) {
    return wine(root, path, reserved, keyClass, options, access, security, result, disposition);
  }
  const DWORD before = ::GetLastError();
  sim::journal::Details details;
  LONG rc = ERROR_ACCESS_DENIED;
  if (Check(L"RegCreateKeyExW", &access, &details)) {
    rc = wine(root, path, reserved, keyClass, options, access, security, result, disposition);
    sim::journal::Append(L"registry", L"RegCreateKeyExW", details.Add(L"rc", rc));
  } else if (result) {
    *result = nullptr;
  }
  ::SetLastError(before);
  return rc;
}
