// The library's entry point and the in-process server exports.
#include <windows.h>
#include <objbase.h>

#include "orbelle_module.h"
#include "registration.h"

// On attach, thread notifications are switched off and the load is refused when Init cannot make
// the module's critical section; every other reason succeeds.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    ::DisableThreadLibraryCalls(instance);
    return orbelle::Module().Init(instance) ? TRUE : FALSE;
  }
  if (reason == DLL_PROCESS_DETACH) orbelle::Module().Term();
  return TRUE;
}

// S_OK only at a lock count of zero, so live objects, server locks and running workers keep the
// library loaded.
extern "C" HRESULT WINAPI DllCanUnloadNow() { return orbelle::Module().LockCount() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return orbelle::Module().GetClassObject(clsid, iid, object);
}

extern "C" HRESULT WINAPI DllRegisterServer() { return orbelle::RegisterServer(orbelle::Module().PerUser()); }

extern "C" HRESULT WINAPI DllUnregisterServer() { return orbelle::UnregisterServer(orbelle::Module().PerUser()); }

extern "C" HRESULT WINAPI DllInstall(BOOL install, const wchar_t* commandLine) {
  // A "user" command line switches to per-user mode before either path, so install and uninstall
  // reach the same registry scope.
  if (orbelle::IsPerUserCommandLine(commandLine)) orbelle::Module().SetPerUser(true);
  if (!install) return orbelle::UnregisterServer(orbelle::Module().PerUser());
  const HRESULT hr = orbelle::RegisterServer(orbelle::Module().PerUser());
  // A failed registration is undone by unregistering, but the registration's own error is what the
  // caller gets.
  if (FAILED(hr)) orbelle::UnregisterServer(orbelle::Module().PerUser());
  return hr;
}
