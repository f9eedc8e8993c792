// Privileges and identities for a test's duration: enable or disable one
// privilege in the process token, let the calling thread impersonate a copy
// of the process token without it, or impersonate the local system account
// as a program finds it. Each undoes itself.
#pragma once

#include <windows.h>

#include "unique_handle.h"

namespace sim_test {

class ProcessPrivilege {
 public:
  ProcessPrivilege(const wchar_t* name, bool enable);
  ~ProcessPrivilege();
  ProcessPrivilege(const ProcessPrivilege&) = delete;
  ProcessPrivilege& operator=(const ProcessPrivilege&) = delete;
  bool ok() const { return m_ok; }

 private:
  kd::UniqueHandle m_token;
  TOKEN_PRIVILEGES m_previous{};
  bool m_ok = false;
};

class ImpersonationWithout {
 public:
  explicit ImpersonationWithout(const wchar_t* privilege);
  ~ImpersonationWithout();
  ImpersonationWithout(const ImpersonationWithout&) = delete;
  ImpersonationWithout& operator=(const ImpersonationWithout&) = delete;
  bool ok() const { return m_ok; }

 private:
  bool m_ok = false;
};

// Acts as the local system account on this thread, found as a program on
// Windows finds it: the first process (K32EnumProcesses) whose token user
// is "S-1-5-18", its token impersonated with ImpersonateLoggedOnUser;
// RevertToSelf at the end.
class SystemImpersonation {
 public:
  SystemImpersonation();
  ~SystemImpersonation();
  SystemImpersonation(const SystemImpersonation&) = delete;
  SystemImpersonation& operator=(const SystemImpersonation&) = delete;
  bool ok() const { return m_ok; }
  // The process whose token is impersonated.
  DWORD pid() const { return m_pid; }

 private:
  bool m_ok = false;
  DWORD m_pid = 0;
};

// The first process whose token user is the local system account, and its
// token (TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE); 0 when none.
DWORD FindSystemProcess(kd::UniqueHandle* token);

}  // namespace sim_test
