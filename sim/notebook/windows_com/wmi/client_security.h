// WMI hands out proxies of the WMI service, on which clients set the
// authentication with CoSetProxyBlanket. The notebook's objects live in
// the client's process; they take the blanket the way a proxy does and
// keep it, as nothing crosses a process boundary here.
#pragma once

#include <windows.h>
#include <objidl.h>

#include "com_object.h"

namespace nb::wmi {

template <class Primary>
class WithClientSecurity : public com::Object<Primary>, public IClientSecurity {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return com::Object<Primary>::QueryInterface(iid, out); }
  STDMETHODIMP_(ULONG) AddRef() override { return com::Object<Primary>::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return com::Object<Primary>::Release(); }

  STDMETHODIMP QueryBlanket(IUnknown*, DWORD* authn, DWORD* authz, OLECHAR** principal, DWORD* level, DWORD* imp,
                            void** identity, DWORD* capabilities) override {
    if (authn) *authn = m_authn;
    if (authz) *authz = m_authz;
    if (principal) *principal = nullptr;
    if (level) *level = m_level;
    if (imp) *imp = m_impersonation;
    if (identity) *identity = nullptr;
    if (capabilities) *capabilities = m_capabilities;
    return S_OK;
  }
  STDMETHODIMP SetBlanket(IUnknown*, DWORD authn, DWORD authz, OLECHAR*, DWORD level, DWORD imp, void*,
                          DWORD capabilities) override {
    m_authn = authn;
    m_authz = authz;
    m_level = level;
    m_impersonation = imp;
    m_capabilities = capabilities;
    return S_OK;
  }
  STDMETHODIMP CopyProxy(IUnknown*, IUnknown** copy) override {
    if (copy) *copy = nullptr;
    return E_NOTIMPL;
  }

 protected:
  void* Find(REFIID iid) override {
    if (iid == IID_IClientSecurity) return static_cast<IClientSecurity*>(this);
    return com::Object<Primary>::Find(iid);
  }

 private:
  DWORD m_authn = RPC_C_AUTHN_WINNT;
  DWORD m_authz = RPC_C_AUTHZ_NONE;
  DWORD m_level = RPC_C_AUTHN_LEVEL_CONNECT;
  DWORD m_impersonation = RPC_C_IMP_LEVEL_IMPERSONATE;
  DWORD m_capabilities = EOAC_NONE;
};

}  // namespace nb::wmi
