// The service DLL's exports: class object, unload check and registration.
#include <windows.h>
#include <olectl.h>

#include <string>

#include "class_factory.h"
#include "firmware_values.h"
#include "guid_text.h"
#include "ikgfnex.h"
#include "journal.h"
#include "machine_profile.h"
#include "module_lock.h"
#include "unique_handle.h"

namespace {

HMODULE g_module = nullptr;
LONG g_locks = 0;

std::wstring ClassKey() { return L"SOFTWARE\\Classes\\CLSID\\" + kd::GuidToString(CLSID_KGFNEX); }

bool SetText(HKEY key, const wchar_t* name, const std::wstring& value) {
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

namespace kgfnex {

void LockModule() { ::InterlockedIncrement(&g_locks); }
void UnlockModule() { ::InterlockedDecrement(&g_locks); }
bool ModuleInUse() { return g_locks != 0; }

}  // namespace kgfnex

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_KGFNEX)) return CLASS_E_CLASSNOTAVAILABLE;
  // A notebook without the service has no such class.
  if (sim::ReadMachineDword(SIM_FW_SECTION, SIM_FW_SERVICE_PRESENT, 1) == 0) {
    sim::journal::Append(L"kgfnex", L"activate", sim::journal::Details().AddHex(L"hr", REGDB_E_CLASSNOTREG));
    return REGDB_E_CLASSNOTREG;
  }
  return kgfnex::TheClassFactory()->QueryInterface(iid, object);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return kgfnex::ModuleInUse() ? S_FALSE : S_OK; }

extern "C" HRESULT WINAPI DllRegisterServer() {
  wchar_t path[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(g_module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return SELFREG_E_CLASS;
  kd::UniqueHkey classKey;
  kd::UniqueHkey serverKey;
  bool ok = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, ClassKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, classKey.put(), nullptr) == ERROR_SUCCESS &&
            SetText(classKey.get(), nullptr, L"KGFNEX generic function service") &&
            ::RegCreateKeyExW(classKey.get(), L"InprocServer32", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                              nullptr, serverKey.put(), nullptr) == ERROR_SUCCESS &&
            SetText(serverKey.get(), nullptr, path) && SetText(serverKey.get(), L"ThreadingModel", L"Both");
  sim::journal::Append(L"kgfnex", L"register", sim::journal::Details().Add(L"path", path).Add(L"ok", ok ? 1 : 0));
  return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT WINAPI DllUnregisterServer() {
  LONG rc = ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, ClassKey().c_str());
  sim::journal::Append(L"kgfnex", L"unregister", sim::journal::Details().Add(L"rc", rc));
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}
