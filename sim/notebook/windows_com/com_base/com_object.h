// Reference counting and interface lookup shared by the notebook's COM
// servers. Objects are created with Make<T>() and handed out as ComPtr.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <atomic>
#include <new>
#include <utility>

#include "com_ptr.h"

namespace nb::com {

// Live objects and server locks of this module, for DllCanUnloadNow.
std::atomic<long>& ModuleReferences();

// Implements IUnknown for an object whose first interface is Primary.
// Supports() names the further IIDs that Primary stands for (its bases).
template <class Primary>
class Object : public Primary {
 public:
  Object() { ++ModuleReferences(); }
  virtual ~Object() { --ModuleReferences(); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = Find(iid);
    if (*out == nullptr) return E_NOINTERFACE;
    static_cast<IUnknown*>(*out)->AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_refs); }
  STDMETHODIMP_(ULONG) Release() override {
    const long refs = --m_refs;
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }

 protected:
  // The interface pointer for iid, or null. Objects with more than one
  // interface override this and call it for their primary one.
  virtual void* Find(REFIID iid) {
    return iid == IID_IUnknown || Supports(iid) ? static_cast<Primary*>(this) : nullptr;
  }
  virtual bool Supports(REFIID iid) const = 0;

 private:
  std::atomic<long> m_refs{1};
};

// Dual interfaces: the objects are used through their vtables only; no
// type information is offered, so late binding reports E_NOTIMPL.
template <class Primary>
class DispatchObject : public Object<Primary> {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 protected:
  bool SupportsDispatch(REFIID iid) const { return iid == IID_IDispatch; }
};

// Creates an object with one reference owned by the result; null when
// memory runs out.
template <class T, class... Args>
kd::ComPtr<T> Make(Args&&... args) {
  kd::ComPtr<T> p;
  p.Attach(new (std::nothrow) T(std::forward<Args>(args)...));
  return p;
}

// Hands out an interface of an object through an out-parameter.
template <class T, class I>
HRESULT Return(const kd::ComPtr<T>& object, I** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!object) return E_OUTOFMEMORY;
  *out = object.Get();
  (*out)->AddRef();
  return S_OK;
}

}  // namespace nb::com
