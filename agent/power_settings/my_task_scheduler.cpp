#include "my_task_scheduler.h"

#include <taskschd.h>

#include "bstr.h"
#include "com_ptr.h"

// The toolchain's taskschd.h leaves the registration trigger out; declared
// as Windows' SDK declares it.
#ifndef __IRegistrationTrigger_INTERFACE_DEFINED__
#define __IRegistrationTrigger_INTERFACE_DEFINED__
MIDL_INTERFACE("4c8fec3a-c218-4e0c-b23d-629024db91a2")
IRegistrationTrigger : public ITrigger {
 public:
  virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR* delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) = 0;
};
__CRT_UUID_DECL(IRegistrationTrigger, 0x4c8fec3a, 0xc218, 0x4e0c, 0xb2, 0x3d, 0x62, 0x90, 0x24, 0xdb, 0x91, 0xa2)
#endif

namespace agent {
namespace {

using kd::Bstr;
using kd::ComPtr;
using kd::EmptyVariant;

constexpr wchar_t kRootFolder[] = L"\\";
constexpr wchar_t kAuthor[] = L"VELK SSD";
constexpr wchar_t kPrincipalId[] = L"Principal1";
constexpr wchar_t kTriggerId[] = L"Trigger1";
constexpr DWORD kPollMs = 50;
constexpr DWORD kStartBoundMs = 10000;

// Each part of the definition is set as far as it can be reached; a part
// that cannot be reached is left at the scheduler's default.
void SetAuthor(ITaskDefinition* task) {
  ComPtr<IRegistrationInfo> info;
  if (SUCCEEDED(task->get_RegistrationInfo(&info)) && info) info->put_Author(Bstr(kAuthor));
}

void RunAsInteractiveUser(ITaskDefinition* task) {
  ComPtr<IPrincipal> principal;
  if (FAILED(task->get_Principal(&principal)) || !principal) return;
  principal->put_Id(Bstr(kPrincipalId));
  principal->put_LogonType(TASK_LOGON_INTERACTIVE_TOKEN);
  principal->put_RunLevel(TASK_RUNLEVEL_LUA);
}

// A notebook on battery must still run the switch.
void AllowOnBattery(ITaskDefinition* task) {
  ComPtr<ITaskSettings> settings;
  if (FAILED(task->get_Settings(&settings)) || !settings) return;
  settings->put_StartWhenAvailable(VARIANT_TRUE);
  settings->put_DisallowStartIfOnBatteries(VARIANT_FALSE);
  settings->put_StopIfGoingOnBatteries(VARIANT_FALSE);
}

void RunAtRegistration(ITaskDefinition* task) {
  ComPtr<ITriggerCollection> triggers;
  if (FAILED(task->get_Triggers(&triggers)) || !triggers) return;
  ComPtr<ITrigger> trigger;
  if (FAILED(triggers->Create(TASK_TRIGGER_REGISTRATION, &trigger)) || !trigger) return;
  ComPtr<IRegistrationTrigger> registration;
  if (SUCCEEDED(trigger.As(&registration))) registration->put_Id(Bstr(kTriggerId));
}

void AddProgram(ITaskDefinition* task, const wchar_t* path, const wchar_t* arguments) {
  ComPtr<IActionCollection> actions;
  if (FAILED(task->get_Actions(&actions)) || !actions) return;
  ComPtr<IAction> action;
  if (FAILED(actions->Create(TASK_ACTION_EXEC, &action)) || !action) return;
  ComPtr<IExecAction> exec;
  if (FAILED(action.As(&exec))) return;
  exec->put_Path(Bstr(path));
  if (arguments != nullptr) exec->put_Arguments(Bstr(arguments));
}

// Deletes the task once the scheduler has taken it up (ready or running);
// gives up, leaving it, after the bound or when its state cannot be read.
void DeleteOnceStarted(ITaskFolder* root, IRegisteredTask* registered, const wchar_t* name) {
  ::Sleep(kPollMs);
  const DWORD start = ::GetTickCount();
  for (;;) {
    TASK_STATE state = TASK_STATE_UNKNOWN;
    if (FAILED(registered->get_State(&state))) return;
    if (state == TASK_STATE_READY || state == TASK_STATE_RUNNING) {
      root->DeleteTask(Bstr(name), 0);
      return;
    }
    // Unsigned difference: right across the tick count's wrap.
    if (::GetTickCount() - start >= kStartBoundMs) return;
    ::Sleep(kPollMs);
  }
}

// Everything COM is released before this returns, so that RunTask can
// uninitialise COM after it.
bool Launch(const wchar_t* name, const wchar_t* path, const wchar_t* arguments, bool waitAndDelete) {
  const HRESULT security =
      ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
                             RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  // Only the first call of a process sets the security; later ones are
  // told it is too late, and that is fine.
  if (FAILED(security) && security != RPC_E_TOO_LATE) return false;

  ComPtr<ITaskService> service;
  if (FAILED(::CoCreateInstance(__uuidof(TaskScheduler), nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                                reinterpret_cast<void**>(service.GetAddressOf())))) {
    return false;
  }
  if (FAILED(service->Connect(EmptyVariant(), EmptyVariant(), EmptyVariant(), EmptyVariant()))) return false;
  ComPtr<ITaskFolder> root;
  if (FAILED(service->GetFolder(Bstr(kRootFolder), &root)) || !root) return false;
  // A task left by an earlier launch goes; its absence is no error.
  root->DeleteTask(Bstr(name), 0);

  ComPtr<ITaskDefinition> task;
  if (FAILED(service->NewTask(0, &task)) || !task) return false;
  SetAuthor(task.Get());
  RunAsInteractiveUser(task.Get());
  AllowOnBattery(task.Get());
  RunAtRegistration(task.Get());
  AddProgram(task.Get(), path, arguments);

  const Bstr noSecurityDescriptor(L"");
  ComPtr<IRegisteredTask> registered;
  if (FAILED(root->RegisterTaskDefinition(Bstr(name), task.Get(), TASK_CREATE_OR_UPDATE, EmptyVariant(),
                                          EmptyVariant(), TASK_LOGON_INTERACTIVE_TOKEN,
                                          kd::TextVariant(noSecurityDescriptor), &registered))) {
    return false;
  }
  if (waitAndDelete && registered) DeleteOnceStarted(root.Get(), registered.Get(), name);
  return true;
}

}  // namespace

bool CMyTaskScheduler::RunTask(const wchar_t* taskName, const wchar_t* programPath, const wchar_t* arguments,
                               bool waitAndDelete) {
  const bool registered = Launch(taskName, programPath, arguments, waitAndDelete);
  ::CoUninitialize();
  return registered;
}

}  // namespace agent
