#include "token_scope.h"

#include <psapi.h>
#include <sddl.h>

#include <vector>

namespace sim_test {

ProcessPrivilege::ProcessPrivilege(const wchar_t* name, bool enable) {
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  if (!::LookupPrivilegeValueW(nullptr, name, &tp.Privileges[0].Luid) ||
      !::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, m_token.put())) {
    return;
  }
  DWORD size = sizeof(m_previous);
  m_ok = ::AdjustTokenPrivileges(m_token.get(), FALSE, &tp, sizeof(tp), &m_previous, &size) &&
         ::GetLastError() == ERROR_SUCCESS;
}

ProcessPrivilege::~ProcessPrivilege() {
  if (m_token && m_previous.PrivilegeCount != 0) {
    ::AdjustTokenPrivileges(m_token.get(), FALSE, &m_previous, 0, nullptr, nullptr);
  }
}

ImpersonationWithout::ImpersonationWithout(const wchar_t* privilege) {
  kd::UniqueHandle process;
  kd::UniqueHandle copy;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, process.put()) ||
      !::DuplicateTokenEx(process.get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenImpersonation,
                          copy.put())) {
    return;
  }
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_REMOVED;
  if (!::LookupPrivilegeValueW(nullptr, privilege, &tp.Privileges[0].Luid) ||
      !::AdjustTokenPrivileges(copy.get(), FALSE, &tp, 0, nullptr, nullptr) || ::GetLastError() != ERROR_SUCCESS) {
    return;
  }
  m_ok = ::SetThreadToken(nullptr, copy.get()) != FALSE;
}

ImpersonationWithout::~ImpersonationWithout() {
  if (m_ok) ::RevertToSelf();
}

DWORD FindSystemProcess(kd::UniqueHandle* token) {
  DWORD pids[1024];
  DWORD bytes = 0;
  if (!::K32EnumProcesses(pids, sizeof(pids), &bytes)) return 0;
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    kd::UniqueHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pids[i]));
    kd::UniqueHandle candidate;
    if (!process ||
        !::OpenProcessToken(process.get(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE, candidate.put())) {
      continue;
    }
    DWORD size = 0;
    ::GetTokenInformation(candidate.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    LPWSTR sid = nullptr;
    if (size == 0 || !::GetTokenInformation(candidate.get(), TokenUser, user.data(), size, &size) ||
        !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
      continue;
    }
    const bool system = ::lstrcmpW(sid, L"S-1-5-18") == 0;
    ::LocalFree(sid);
    if (system) {
      *token = std::move(candidate);
      return pids[i];
    }
  }
  return 0;
}

SystemImpersonation::SystemImpersonation() {
  kd::UniqueHandle token;
  m_pid = FindSystemProcess(&token);
  m_ok = m_pid != 0 && ::ImpersonateLoggedOnUser(token.get());
}

SystemImpersonation::~SystemImpersonation() {
  if (m_ok) ::RevertToSelf();
}

}  // namespace sim_test
