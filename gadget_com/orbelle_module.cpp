/*
 * Holds the library-wide state: instance, libid, lock count, critical section, two registered
 * message ids and the class factories. Init runs at process attach and must precede any
 * GetClassObject or ModuleSectionLock, since both enter the section. GetClassObject finds the
 * CLSID's index in kClassTable and makes that slot's factory once, under the section. Term deletes
 * the factories and the section at detach. LoadTypeInfo reads the type library embedded in the
 * module's own file.
 */
#include "orbelle_module.h"

#include <new>

#include "Orbelle.h"
#include "class_factory.h"
#include "kgen_adapt.h"
#include "object_names.h"
#include "state_refresh.h"

namespace orbelle {
namespace {

struct ClassEntry {
  const CLSID* clsid;
  CreatorFunction creator;
};

// The class table, in registration order.
const ClassEntry kClassTable[] = {
    {&CLSID_KGenAdapt, &CreateObject<CKGenAdapt>},
    {&CLSID_StateRefresh, &CreateObject<CStateRefresh>},
};
// An entry's index in kClassTable is also its slot in m_factories[2], so the two sizes must match.
static_assert(sizeof(kClassTable) / sizeof(kClassTable[0]) == 2, "one factory slot per class");

COrbelleModule g_module;

}  // namespace

COrbelleModule& Module() { return g_module; }

bool COrbelleModule::Init(HINSTANCE instance) {
  m_instance = instance;
  m_libid = LIBID_OrbelleLib;
  if (!::InitializeCriticalSectionEx(&m_section, 0, 0)) return false;
  // Recorded so that Term deletes the section only if it was made.
  m_sectionReady = true;
  m_zenthraSuspendMessage = ::RegisterWindowMessageW(kd::names::kZenthraSuspendMessage);
  m_sleepPolicyMessage = ::RegisterWindowMessageW(kd::names::kSleepPolicyMessage);
  return true;
}

void COrbelleModule::Term() {
  for (CClassFactory*& factory : m_factories) {
    delete factory;
    factory = nullptr;
  }
  if (m_sectionReady) ::DeleteCriticalSection(&m_section);
  m_sectionReady = false;
}

HRESULT COrbelleModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  for (size_t i = 0; i < sizeof(kClassTable) / sizeof(kClassTable[0]); ++i) {
    if (clsid != *kClassTable[i].clsid) continue;
    CClassFactory* factory = nullptr;
    {
      ModuleSectionLock lock;
      // With nothrow, a failed allocation leaves the slot null: the call returns E_OUTOFMEMORY and
      // the next request tries again. Doing this inside the section keeps two threads from both
      // making a factory.
      if (m_factories[i] == nullptr) m_factories[i] = new (std::nothrow) CClassFactory(kClassTable[i].creator);
      factory = m_factories[i];
    }
    if (factory == nullptr) return E_OUTOFMEMORY;
    // The module keeps the factory; the caller gets its own reference through QueryInterface.
    return factory->QueryInterface(iid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT COrbelleModule::LoadTypeInfo(REFGUID guid, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(m_instance, path, MAX_PATH);
  // A return equal to MAX_PATH means the path was cut short.
  if (length == 0 || length >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  ITypeLib* typeLib = nullptr;
  // REGKIND_NONE loads the library without registering it.
  HRESULT hr = ::LoadTypeLibEx(path, REGKIND_NONE, &typeLib);
  if (FAILED(hr)) return hr;
  hr = typeLib->GetTypeInfoOfGuid(guid, info);
  typeLib->Release();
  return hr;
}

}  // namespace orbelle
