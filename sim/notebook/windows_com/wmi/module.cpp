// The notebook's WMI locator, served in-process under Windows' class id
// of the WMI locator.
#include "server.h"
#include "wbem_locator.h"

namespace {

HMODULE g_module = nullptr;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return nb::com::GetClassObject(clsid, CLSID_WbemLocator, &nb::com::CreateAs<nb::wmi::WbemLocator>, iid, out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return nb::com::ModuleReferences() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT WINAPI DllRegisterServer() {
  return nb::com::RegisterServer(g_module, CLSID_WbemLocator, L"WBEM Locator", L"Both");
}
