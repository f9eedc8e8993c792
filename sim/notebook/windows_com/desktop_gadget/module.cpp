// The notebook's desktop-gadget object, served in-process under Windows'
// class id of the Sidebar's DesktopGadget.
#include "desktop_gadget.h"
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
  return nb::com::GetClassObject(clsid, CLSID_DesktopGadget, &nb::com::CreateAs<nb::gadget::DesktopGadget>, iid,
                                 out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return nb::com::ModuleReferences() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT WINAPI DllRegisterServer() {
  return nb::com::RegisterServer(g_module, CLSID_DesktopGadget, L"DesktopGadget Class", L"Apartment");
}
