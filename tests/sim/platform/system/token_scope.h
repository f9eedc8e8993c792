// Privileges for a test's duration: enable or disable one in the process
// token, or let the calling thread impersonate a copy of the process token
// without it. Each undoes itself.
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

}  // namespace sim_test
