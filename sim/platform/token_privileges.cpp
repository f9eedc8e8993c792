#include "token_privileges.h"

#include <windows.h>

#include <string>
#include <vector>

#include "journal.h"
#include "machine_profile.h"
#include "unique_handle.h"
#include "wine_function.h"

namespace {

bool SameLuid(const LUID& a, const LUID& b) { return a.LowPart == b.LowPart && a.HighPart == b.HighPart; }

// A user right the administrator took from the notebook's accounts
// (Session "RemovedPrivileges", names separated by ";"): no token has it,
// whatever Wine's tokens carry.
bool PrivilegeRemoved(const LUID& luid) {
  const std::wstring removed = sim::ReadMachineString(L"Session", L"RemovedPrivileges", L"");
  size_t start = 0;
  while (start < removed.size()) {
    size_t end = removed.find(L';', start);
    if (end == std::wstring::npos) end = removed.size();
    const std::wstring name = removed.substr(start, end - start);
    LUID other;
    if (!name.empty() && ::LookupPrivilegeValueW(nullptr, name.c_str(), &other) && SameLuid(other, luid)) return true;
    start = end + 1;
  }
  return false;
}

using AdjustTokenPrivilegesFn = BOOL(WINAPI*)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES, PDWORD);

}  // namespace

// AdjustTokenPrivileges as Windows answers for a right the token lacks: it
// succeeds, enables the others and says ERROR_NOT_ALL_ASSIGNED.
extern "C" BOOL WINAPI Sim_AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState,
                                                 DWORD bufferLength, PTOKEN_PRIVILEGES previousState,
                                                 PDWORD returnLength) {
  static const auto wine = sim::seam::WineFunction<AdjustTokenPrivilegesFn>(L"advapi32.dll", "AdjustTokenPrivileges");
  if (wine == nullptr) {
    ::SetLastError(ERROR_PROC_NOT_FOUND);
    return FALSE;
  }
  if (disableAll || newState == nullptr) return wine(token, disableAll, newState, bufferLength, previousState, returnLength);
  std::vector<BYTE> kept(sizeof(TOKEN_PRIVILEGES) + newState->PrivilegeCount * sizeof(LUID_AND_ATTRIBUTES));
  auto* filtered = reinterpret_cast<TOKEN_PRIVILEGES*>(kept.data());
  DWORD refused = 0;
  for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
    const LUID_AND_ATTRIBUTES& p = newState->Privileges[i];
    if ((p.Attributes & SE_PRIVILEGE_ENABLED) != 0 && PrivilegeRemoved(p.Luid)) {
      ++refused;
    } else {
      filtered->Privileges[filtered->PrivilegeCount++] = p;
    }
  }
  if (refused == 0) return wine(token, disableAll, newState, bufferLength, previousState, returnLength);
  sim::journal::Append(L"identity", L"AdjustTokenPrivileges",
                       sim::journal::Details().Add(L"refused", refused).Add(L"error", ERROR_NOT_ALL_ASSIGNED));
  if (!wine(token, FALSE, filtered, bufferLength, previousState, returnLength)) return FALSE;
  ::SetLastError(ERROR_NOT_ALL_ASSIGNED);
  return TRUE;
}

namespace sim::seam {

bool CallerHasPrivilege(const wchar_t* privilegeName, PrivilegeNeed need) {
  LUID luid;
  if (!::LookupPrivilegeValueW(nullptr, privilegeName, &luid) || PrivilegeRemoved(luid)) return false;
  kd::UniqueHandle token;
  if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.put()) &&
      !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) {
    return false;
  }
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &size);
  if (size == 0) return false;
  std::vector<BYTE> buffer(size);
  if (!::GetTokenInformation(token.get(), TokenPrivileges, buffer.data(), size, &size)) return false;
  const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
  for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
    const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
    if (p.Luid.LowPart == luid.LowPart && p.Luid.HighPart == luid.HighPart) {
      return need == PrivilegeNeed::kHeld || (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
  }
  return false;
}

}  // namespace sim::seam
