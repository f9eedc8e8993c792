// The notebook's active-desktop object, served in-process under Windows'
// class id of the shell's ActiveDesktop.
#include "active_desktop.h"
#include "server.h"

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
  return nb::com::GetClassObject(clsid, CLSID_ActiveDesktop, &nb::com::CreateAs<nb::desktop::ActiveDesktop>, iid,
                                 out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return nb::com::ModuleReferences() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT WINAPI DllRegisterServer() {
  return nb::com::RegisterServer(g_module, CLSID_ActiveDesktop, L"Microsoft Active Desktop", L"Apartment");
}
