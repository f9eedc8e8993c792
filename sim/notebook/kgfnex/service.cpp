#include "service.h"

#include "firmware.h"
#include "firmware_values.h"
#include "journal.h"
#include "machine_profile.h"
#include "module_lock.h"

namespace kgfnex {
namespace {

// A service whose firmware is slow answers late, and one that hangs never
// within the caller's patience.
void TakeServiceTime() {
  const DWORD delay = sim::ReadMachineDword(SIM_FW_SECTION, SIM_FW_SERVICE_DELAY, 0);
  if (delay != 0) ::Sleep(delay);
}

}  // namespace

Service::Service() { LockModule(); }

Service::~Service() { UnlockModule(); }

HRESULT STDMETHODCALLTYPE Service::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  const bool refused =
      IsEqualIID(iid, IID_IKGFNEX) && sim::ReadMachineDword(SIM_FW_SECTION, SIM_FW_INTERFACE_REFUSED, 0) != 0;
  if (refused) {
    sim::journal::Append(L"kgfnex", L"query-interface", sim::journal::Details().AddHex(L"hr", E_NOINTERFACE));
  } else if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IKGFNEX)) {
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
  TakeServiceTime();
  *status = sim::firmware::AnswerIdentify(buffer);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Service::GenericFunction(BYTE* buffer, DWORD* status) {
  if (buffer == nullptr || status == nullptr) return E_POINTER;
  TakeServiceTime();
  *status = sim::firmware::AnswerGenericFunction(buffer);
  return S_OK;
}

}  // namespace kgfnex
