#include "everyone_security.h"

namespace agent {

bool EveryoneSecurity::Build() {
  m_built = false;
  DWORD sidSize = kSidSize;
  wchar_t domain[kDomainChars];
  DWORD domainChars = kDomainChars;
  SID_NAME_USE use;
  if (!::LookupAccountNameW(nullptr, L"Everyone", m_sid, &sidSize, domain, &domainChars, &use)) return false;
  if (!::InitializeAcl(reinterpret_cast<PACL>(m_acl), kAclSize, ACL_REVISION)) return false;
  if (!::AddAccessAllowedAce(reinterpret_cast<PACL>(m_acl), ACL_REVISION, kEveryoneAccess, m_sid)) return false;
  if (!::InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION)) return false;
  if (!::SetSecurityDescriptorDacl(&m_descriptor, TRUE, reinterpret_cast<PACL>(m_acl), FALSE)) return false;
  m_attributes.nLength = sizeof(m_attributes);
  m_attributes.lpSecurityDescriptor = &m_descriptor;
  m_attributes.bInheritHandle = FALSE;
  m_built = true;
  return true;
}

}  // namespace agent
