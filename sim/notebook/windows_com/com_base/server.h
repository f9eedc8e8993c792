// The parts every in-process server of the notebook shares: its class
// factory and its registration under a Windows class id.
#pragma once

#include <windows.h>

#include "com_object.h"

namespace nb::com {

// Creates objects of one class; Create() makes a new one.
using Creator = HRESULT (*)(REFIID iid, void** out);

class ClassFactory : public Object<IClassFactory> {
 public:
  explicit ClassFactory(Creator creator) : m_creator(creator) {}
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 protected:
  bool Supports(REFIID iid) const override { return iid == IID_IClassFactory; }

 private:
  Creator m_creator;
};

// Answers DllGetClassObject for one class.
HRESULT GetClassObject(REFCLSID requested, REFCLSID served, Creator creator, REFIID iid, void** out);

// Makes this module the in-process server of the class in the registry
// view of the module's bitness, replacing whatever server was there.
HRESULT RegisterServer(HMODULE module, REFCLSID clsid, const wchar_t* name, const wchar_t* threadingModel);

// Creates an object of type T and returns the asked interface.
template <class T>
HRESULT CreateAs(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  kd::ComPtr<T> object = Make<T>();
  if (!object) return E_OUTOFMEMORY;
  return object->QueryInterface(iid, out);
}

}  // namespace nb::com
