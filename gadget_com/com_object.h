// What every Orbelle object shares: an IUnknown that can be aggregated
// (the inner, non-delegating one, and the outer one the interfaces delegate
// to), the module lock each live object holds, the creation sequence of the
// class factory, and IDispatch answered from the type library.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <new>

#include "com_ptr.h"
#include "orbelle_module.h"

namespace orbelle {

class CComObjectRoot {
 public:
  explicit CComObjectRoot(IUnknown* outer) : m_outer(outer != nullptr ? outer : &m_inner) { Module().Lock(); }
  virtual ~CComObjectRoot() { Module().Unlock(); }
  CComObjectRoot(const CComObjectRoot&) = delete;
  CComObjectRoot& operator=(const CComObjectRoot&) = delete;

  IUnknown* InnerUnknown() { return &m_inner; }
  IUnknown* OuterUnknown() { return m_outer; }

  // The class's construction step, run with one reference held.
  virtual HRESULT Construct() { return S_OK; }

 protected:
  // The interface for iid (other than IUnknown), or null.
  virtual void* FindInterface(REFIID iid) = 0;

 private:
  class Inner final : public IUnknown {
   public:
    explicit Inner(CComObjectRoot* owner) : m_owner(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
      if (object == nullptr) return E_POINTER;
      *object = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : m_owner->FindInterface(iid);
      if (*object == nullptr) return E_NOINTERFACE;
      static_cast<IUnknown*>(*object)->AddRef();
      return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
      const LONG refs = ::InterlockedDecrement(&m_refs);
      if (refs == 0) delete m_owner;
      return static_cast<ULONG>(refs);
    }

   private:
    CComObjectRoot* m_owner;
    volatile LONG m_refs = 0;
  };

  Inner m_inner{this};
  IUnknown* m_outer;
};

// The IUnknown of every interface of an object goes to the outer unknown.
#define ORBELLE_DELEGATING_IUNKNOWN                                                          \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {             \
    return OuterUnknown()->QueryInterface(iid, object);                                      \
  }                                                                                          \
  ULONG STDMETHODCALLTYPE AddRef() override { return OuterUnknown()->AddRef(); }             \
  ULONG STDMETHODCALLTYPE Release() override { return OuterUnknown()->Release(); }

// The class factory's creation: allocate, construct with the reference
// count held at 1 so nothing inside can destroy the object, then ask for
// iid; a failed request destroys the object.
template <class T>
HRESULT CreateObject(IUnknown* outer, REFIID iid, void** object) {
  T* created = new (std::nothrow) T(outer);
  if (created == nullptr) return E_OUTOFMEMORY;
  IUnknown* inner = created->InnerUnknown();
  inner->AddRef();
  HRESULT hr = created->Construct();
  if (SUCCEEDED(hr)) hr = inner->QueryInterface(iid, object);
  inner->Release();
  return hr;
}

// IDispatch of a dual interface, from its type information.
template <class Interface>
class CDispatchImpl : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    const HRESULT hr = EnsureTypeInfo();
    if (FAILED(hr)) return hr;
    *info = m_typeInfo.Get();
    (*info)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    const HRESULT hr = EnsureTypeInfo();
    if (FAILED(hr)) return hr;
    return m_typeInfo->GetIDsOfNames(names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argError) override {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    const HRESULT hr = EnsureTypeInfo();
    if (FAILED(hr)) return hr;
    return m_typeInfo->Invoke(static_cast<Interface*>(this), id, flags, params, result, exception, argError);
  }

 private:
  HRESULT EnsureTypeInfo() {
    if (m_typeInfo) return S_OK;
    return Module().LoadTypeInfo(__uuidof(Interface), m_typeInfo.ReleaseAndGetAddressOf());
  }

  kd::ComPtr<ITypeInfo> m_typeInfo;
};

}  // namespace orbelle
