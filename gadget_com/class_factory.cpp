#include "class_factory.h"

#include "orbelle_module.h"

namespace orbelle {

HRESULT CClassFactory::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IClassFactory) {
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CClassFactory::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }

ULONG CClassFactory::Release() {
  const LONG refs = ::InterlockedDecrement(&m_refs);
  return static_cast<ULONG>(refs > 0 ? refs : 1);
}

HRESULT CClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // An aggregated object is reached only through its owner's IUnknown.
  if (outer != nullptr && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  return m_creator(outer, iid, object);
}

HRESULT CClassFactory::LockServer(BOOL lock) {
  if (lock) {
    Module().Lock();
  } else {
    Module().Unlock();
  }
  return S_OK;
}

}  // namespace orbelle
