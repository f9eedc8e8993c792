#include "class_factory.h"

#include <new>

#include "service.h"
#include "module_lock.h"

namespace kgfnex {

HRESULT STDMETHODCALLTYPE ClassFactory::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// The class object is static: its references only pin the module.
ULONG STDMETHODCALLTYPE ClassFactory::AddRef() {
  LockModule();
  return 2;
}

ULONG STDMETHODCALLTYPE ClassFactory::Release() {
  UnlockModule();
  return 1;
}

HRESULT STDMETHODCALLTYPE ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  Service* instance = new (std::nothrow) Service();
  if (instance == nullptr) return E_OUTOFMEMORY;
  HRESULT hr = instance->QueryInterface(iid, object);
  instance->Release();
  return hr;
}

HRESULT STDMETHODCALLTYPE ClassFactory::LockServer(BOOL lock) {
  if (lock) {
    LockModule();
  } else {
    UnlockModule();
  }
  return S_OK;
}

ClassFactory* TheClassFactory() {
  static ClassFactory factory;
  return &factory;
}

}  // namespace kgfnex
