// COrbelleModule: what the whole library shares. The module lock count
// (live objects, server locks, running workers) decides DllCanUnloadNow;
// the class table hands out one class factory per class, made at the first
// request and kept until the library is unloaded.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace orbelle {

class CClassFactory;

class COrbelleModule {
 public:
  // Run from DllMain: false when the critical section cannot be made, which
  // refuses the process attach.
  bool Init(HINSTANCE instance);
  void Term();

  HINSTANCE Instance() const { return m_instance; }
  const GUID& Libid() const { return m_libid; }

  LONG Lock() { return ::InterlockedIncrement(&m_locks); }
  LONG Unlock() { return ::InterlockedDecrement(&m_locks); }
  LONG LockCount() const { return m_locks; }

  // DllGetClassObject's work: CLASS_E_CLASSNOTAVAILABLE outside the table.
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);

  // Per-user mode, chosen by DllInstall with the command line "user".
  void SetPerUser(bool perUser) { m_perUser = perUser; }
  bool PerUser() const { return m_perUser; }

  // The registered messages sent to the agent before a sleep.
  UINT ZenthraSuspendMessage() const { return m_zenthraSuspendMessage; }
  UINT SleepPolicyMessage() const { return m_sleepPolicyMessage; }

  // Guards the class table and the notify windows' registry.
  CRITICAL_SECTION& Section() { return m_section; }

  // The type information of one interface of our type library, loaded from
  // the library's own file; the caller owns the result.
  HRESULT LoadTypeInfo(REFGUID guid, ITypeInfo** info);

 private:
  HINSTANCE m_instance = nullptr;
  GUID m_libid = {};
  volatile LONG m_locks = 0;
  bool m_perUser = false;
  bool m_sectionReady = false;
  UINT m_zenthraSuspendMessage = 0;
  UINT m_sleepPolicyMessage = 0;
  CRITICAL_SECTION m_section = {};
  CClassFactory* m_factories[2] = {};
};

COrbelleModule& Module();

// Holds one module lock for its lifetime.
class ModuleLock {
 public:
  ModuleLock() { Module().Lock(); }
  ~ModuleLock() { Module().Unlock(); }
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;
};

// Enters the module's critical section for its lifetime.
class ModuleSectionLock {
 public:
  ModuleSectionLock() { ::EnterCriticalSection(&Module().Section()); }
  ~ModuleSectionLock() { ::LeaveCriticalSection(&Module().Section()); }
  ModuleSectionLock(const ModuleSectionLock&) = delete;
  ModuleSectionLock& operator=(const ModuleSectionLock&) = delete;
};

}  // namespace orbelle
