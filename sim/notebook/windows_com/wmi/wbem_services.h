// A namespace the notebook serves classes in (ROOT\CIMV2, root\wmi).
// Calls about other classes go to Wine's own WMI for the same namespace,
// so its classes stay usable.
#pragma once

#include "client_security.h"
#include "notebook_classes.h"

namespace nb::wmi {

class WbemServices : public WithClientSecurity<IWbemServices> {
 public:
  // wine: Wine's service for the namespace, or null when it has none.
  WbemServices(Namespace ns, kd::ComPtr<IWbemServices> wine) : m_ns(ns), m_wine(std::move(wine)) {}

  STDMETHODIMP OpenNamespace(const BSTR n, LONG f, IWbemContext* c, IWbemServices** s, IWbemCallResult** r) override {
    return m_wine ? m_wine->OpenNamespace(n, f, c, s, r) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP CancelAsyncCall(IWbemObjectSink* sink) override {
    return m_wine ? m_wine->CancelAsyncCall(sink) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP QueryObjectSink(LONG f, IWbemObjectSink** s) override {
    return m_wine ? m_wine->QueryObjectSink(f, s) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP GetObject(const BSTR path, LONG flags, IWbemContext* ctx, IWbemClassObject** object,
                         IWbemCallResult** result) override;
  STDMETHODIMP GetObjectAsync(const BSTR p, LONG f, IWbemContext* c, IWbemObjectSink* s) override {
    return m_wine ? m_wine->GetObjectAsync(p, f, c, s) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP PutClass(IWbemClassObject* o, LONG f, IWbemContext* c, IWbemCallResult** r) override {
    return m_wine ? m_wine->PutClass(o, f, c, r) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP PutClassAsync(IWbemClassObject* o, LONG f, IWbemContext* c, IWbemObjectSink* s) override {
    return m_wine ? m_wine->PutClassAsync(o, f, c, s) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP DeleteClass(const BSTR n, LONG f, IWbemContext* c, IWbemCallResult** r) override {
    return m_wine ? m_wine->DeleteClass(n, f, c, r) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP DeleteClassAsync(const BSTR n, LONG f, IWbemContext* c, IWbemObjectSink* s) override {
    return m_wine ? m_wine->DeleteClassAsync(n, f, c, s) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP CreateClassEnum(const BSTR n, LONG f, IWbemContext* c, IEnumWbemClassObject** e) override {
    return m_wine ? m_wine->CreateClassEnum(n, f, c, e) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP CreateClassEnumAsync(const BSTR n, LONG f, IWbemContext* c, IWbemObjectSink* s) override {
    return m_wine ? m_wine->CreateClassEnumAsync(n, f, c, s) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP PutInstance(IWbemClassObject* o, LONG f, IWbemContext* c, IWbemCallResult** r) override {
    return m_wine ? m_wine->PutInstance(o, f, c, r) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP PutInstanceAsync(IWbemClassObject* o, LONG f, IWbemContext* c, IWbemObjectSink* s) override {
    return m_wine ? m_wine->PutInstanceAsync(o, f, c, s) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP DeleteInstance(const BSTR p, LONG f, IWbemContext* c, IWbemCallResult** r) override {
    return m_wine ? m_wine->DeleteInstance(p, f, c, r) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP DeleteInstanceAsync(const BSTR p, LONG f, IWbemContext* c, IWbemObjectSink* s) override {
    return m_wine ? m_wine->DeleteInstanceAsync(p, f, c, s) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP CreateInstanceEnum(const BSTR className, LONG flags, IWbemContext* ctx,
                                  IEnumWbemClassObject** e) override;
  STDMETHODIMP CreateInstanceEnumAsync(const BSTR n, LONG f, IWbemContext* c, IWbemObjectSink* s) override {
    return m_wine ? m_wine->CreateInstanceEnumAsync(n, f, c, s) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP ExecQuery(const BSTR language, const BSTR query, LONG flags, IWbemContext* ctx,
                         IEnumWbemClassObject** e) override;
  STDMETHODIMP ExecQueryAsync(const BSTR l, const BSTR q, LONG f, IWbemContext* c, IWbemObjectSink* s) override {
    return m_wine ? m_wine->ExecQueryAsync(l, q, f, c, s) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP ExecNotificationQuery(const BSTR l, const BSTR q, LONG f, IWbemContext* c,
                                     IEnumWbemClassObject** e) override {
    return m_wine ? m_wine->ExecNotificationQuery(l, q, f, c, e) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP ExecNotificationQueryAsync(const BSTR l, const BSTR q, LONG f, IWbemContext* c,
                                          IWbemObjectSink* s) override {
    return m_wine ? m_wine->ExecNotificationQueryAsync(l, q, f, c, s) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }
  STDMETHODIMP ExecMethod(const BSTR path, const BSTR method, LONG flags, IWbemContext* ctx, IWbemClassObject* in,
                          IWbemClassObject** out, IWbemCallResult** result) override;
  STDMETHODIMP ExecMethodAsync(const BSTR p, const BSTR m, LONG f, IWbemContext* c, IWbemClassObject* i,
                               IWbemObjectSink* s) override {
    return m_wine ? m_wine->ExecMethodAsync(p, m, f, c, i, s) : static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
  }

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_IWbemServices; }

 private:
  Namespace m_ns;
  kd::ComPtr<IWbemServices> m_wine;
};

}  // namespace nb::wmi
