// Security attributes whose access list lets "Everyone" set and wait on
// an event, so a second agent started in another context can signal the
// running one.
#pragma once

#include <windows.h>

namespace agent {

class EveryoneSecurity {
 public:
  // Builds the descriptor; false (and default security) if any step fails.
  bool Build();
  // The attributes to pass, or nullptr for default security.
  SECURITY_ATTRIBUTES* attributes() { return m_built ? &m_attributes : nullptr; }

 private:
  static constexpr DWORD kAclSize = 1024;
  static constexpr DWORD kSidSize = 1024;
  static constexpr DWORD kDomainChars = 256;
  // Synchronise, read control and the event's query and modify rights.
  static constexpr DWORD kEveryoneAccess = 0x1201BF;

  alignas(DWORD) BYTE m_acl[kAclSize] = {};
  alignas(DWORD) BYTE m_sid[kSidSize] = {};
  SECURITY_DESCRIPTOR m_descriptor = {};
  SECURITY_ATTRIBUTES m_attributes = {};
  bool m_built = false;
};

}  // namespace agent
