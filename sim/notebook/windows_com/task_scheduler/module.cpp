// The notebook's Task Scheduler, served in-process under Windows' class id
// of the Task Scheduler service object.
#include <initguid.h>

#include "server.h"
#include "task_definition.h"
#include "task_service.h"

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
  return nb::com::GetClassObject(clsid, CLSID_TaskScheduler, &nb::com::CreateAs<nb::tasks::TaskService>, iid, out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return nb::com::ModuleReferences() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT WINAPI DllRegisterServer() {
  return nb::com::RegisterServer(g_module, CLSID_TaskScheduler, L"TaskScheduler class", L"Both");
}
