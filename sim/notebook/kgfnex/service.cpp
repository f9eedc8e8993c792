#include "service.h"

#include "firmware.h"
#include "module_lock.h"

namespace kgfnex {

Service::Service() { LockModule(); }

Service::~Service() { UnlockModule(); }

HRESULT STDMETHODCALLTYPE Service::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IKGFNEX)) {
    *object = static_cast<IKGFNEX*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Service::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }

ULONG STDMETHODCALLTYPE Service::Release() {
  LONG refs = ::InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  return static_cast<ULONG>(refs);
}

HRESULT STDMETHODCALLTYPE Service::GenericIdentify(BYTE* buffer, DWORD* status) {
  if (buffer == nullptr || status == nullptr) return E_POINTER;
  *status = sim::firmware::AnswerIdentify(buffer);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Service::GenericFunction(BYTE* buffer, DWORD* status) {
  if (buffer == nullptr || status == nullptr) return E_POINTER;
  *status = sim::firmware::AnswerGenericFunction(buffer);
  return S_OK;
}

}  // namespace kgfnex
