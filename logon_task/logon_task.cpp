/*
 * Creates and deletes a Task Scheduler task through COM that starts a program at logon with the
 * highest run level, registered for the local Administrators group. OpenRoot connects to the
 * scheduler and opens its root folder; CreateLogonTask then deletes any task of that name, fills a
 * new definition through the helpers (registration info, trigger, principal, settings, action) and
 * registers it. Any failed HRESULT ends the work at once and is returned.
 */
#include <initguid.h>

#include "logon_task.h"

#include <taskschd.h>

#include "bstr.h"
#include "com_ptr.h"

namespace logon_task {

namespace {

using kd::Bstr;
using kd::ComPtr;
using kd::EmptyVariant;
using kd::TextVariant;

// The local name of the built-in Administrators group (S-1-5-32-544),
// which differs by language; empty when the SID cannot be built.
void AdministratorsName(wchar_t (&name)[512]) {
  name[0] = L'\0';
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID sid = nullptr;
  // The SID is built from the NT authority with two subauthorities: the built-in domain and the
  // Administrators alias.
  if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &sid)) {
    return;
  }
  // The buffers start zeroed, so when the lookup writes nothing the converted name is empty.
  char account[256] = {};
  char domain[256] = {};
  DWORD accountSize = 256, domainSize = 256;
  SID_NAME_USE use;
  ::LookupAccountSidA(nullptr, sid, account, &accountSize, domain, &domainSize, &use);
  ::FreeSid(sid);
  ::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, account, -1, name, 512);
  name[511] = L'\0';
}

// The scheduler's root folder, connected as the current user on this
// machine. The service goes once the folder is held.
HRESULT OpenRoot(ComPtr<ITaskService>* service, ComPtr<ITaskFolder>* root) {
  HRESULT hr = ::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                  reinterpret_cast<void**>(service->GetAddressOf()));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = (*service)->Connect(EmptyVariant(), EmptyVariant(), EmptyVariant(), EmptyVariant()))) return hr;
  hr = (*service)->GetFolder(Bstr(L"\\"), root->ReleaseAndGetAddressOf());
  // A success that leaves no folder is still answered as a failure.
  if (!*root && SUCCEEDED(hr)) hr = E_FAIL;
  return hr;
}

HRESULT Describe(ITaskDefinition* task, const wchar_t* author, const wchar_t* description) {
  ComPtr<IRegistrationInfo> info;
  HRESULT hr = task->get_RegistrationInfo(&info);
  if (FAILED(hr)) return hr;
  // A null author or description is left unset.
  if (author && FAILED(hr = info->put_Author(Bstr(author)))) return hr;
  if (description && FAILED(hr = info->put_Description(Bstr(description)))) return hr;
  return S_OK;
}

HRESULT AddLogonTrigger(ITaskDefinition* task) {
  ComPtr<ITriggerCollection> triggers;
  HRESULT hr = task->get_Triggers(&triggers);
  if (FAILED(hr)) return hr;
  ComPtr<ITrigger> trigger;
  // Create adds the logon trigger to the task's collection; it gets no further settings.
  return triggers->Create(TASK_TRIGGER_LOGON, &trigger);
}

HRESULT RunElevatedInteractive(ITaskDefinition* task) {
  ComPtr<IPrincipal> principal;
  HRESULT hr = task->get_Principal(&principal);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = principal->put_Id(Bstr(L"Principal1")))) return hr;
  if (FAILED(hr = principal->put_LogonType(TASK_LOGON_INTERACTIVE_TOKEN))) return hr;
  // The task runs with the interactive user's token and the highest privileges available to it.
  return principal->put_RunLevel(TASK_RUNLEVEL_HIGHEST);
}

// A notebook's agent must start on battery too, and run for the session.
HRESULT Configure(ITaskDefinition* task, bool parallel) {
  ComPtr<ITaskSettings> settings;
  HRESULT hr = task->get_Settings(&settings);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = settings->put_DisallowStartIfOnBatteries(VARIANT_FALSE))) return hr;
  if (FAILED(hr = settings->put_StopIfGoingOnBatteries(VARIANT_FALSE))) return hr;
  // "PT0S" sets no execution time limit, so the scheduler does not stop the program after a set
  // time.
  if (FAILED(hr = settings->put_ExecutionTimeLimit(Bstr(L"PT0S")))) return hr;
  // Without parallel, the scheduler's default for multiple instances stays.
  if (parallel) hr = settings->put_MultipleInstances(TASK_INSTANCES_PARALLEL);
  return hr;
}

HRESULT AddProgram(ITaskDefinition* task, const wchar_t* path) {
  ComPtr<IActionCollection> actions;
  HRESULT hr = task->get_Actions(&actions);
  if (FAILED(hr)) return hr;
  ComPtr<IAction> action;
  if (FAILED(hr = actions->Create(TASK_ACTION_EXEC, &action))) return hr;
  ComPtr<IExecAction> exec;
  // The generic action is queried for its exec interface to set the path; the program gets an
  // empty argument string.
  if (FAILED(hr = action.As(&exec))) return hr;
  if (FAILED(hr = exec->put_Path(Bstr(path)))) return hr;
  return exec->put_Arguments(Bstr(L""));
}

}  // namespace

bool IsWindows60() {
  const DWORD version = ::GetVersion();
  // GetVersion's low word holds the major version in its low byte and the minor in its high byte:
  // 6.0 passes, 6.1 or 10.0 does not.
  return LOBYTE(LOWORD(version)) == 6 && HIBYTE(LOWORD(version)) == 0;
}

int CreateLogonTask(const wchar_t* name, const wchar_t* author, const wchar_t* description, const wchar_t* path,
                    bool parallel) {
  // A null or empty name or path, or any Windows other than 6.0, answers -1 before COM is touched.
  if (!name || !*name || !path || !*path || !IsWindows60()) return -1;
  ComPtr<ITaskService> service;
  ComPtr<ITaskFolder> root;
  HRESULT hr = OpenRoot(&service, &root);
  if (FAILED(hr)) return hr;
  // An older task of that name goes first; if it stays, TASK_CREATE fails.
  root->DeleteTask(Bstr(name), 0);
  ComPtr<ITaskDefinition> task;
  hr = service->NewTask(0, &task);
  service.Reset();
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Describe(task.Get(), author, description))) return hr;
  if (FAILED(hr = AddLogonTrigger(task.Get()))) return hr;
  if (FAILED(hr = RunElevatedInteractive(task.Get()))) return hr;
  if (FAILED(hr = Configure(task.Get(), parallel))) return hr;
  if (FAILED(hr = AddProgram(task.Get(), path))) return hr;
  wchar_t group[512];
  AdministratorsName(group);
  const Bstr user(group);
  const Bstr noSddl(L"");
  // The principal is the Administrators group by its local name, with group logon and an empty
  // security descriptor text.
  ComPtr<IRegisteredTask> registered;
  hr = root->RegisterTaskDefinition(Bstr(name), task.Get(), TASK_CREATE, TextVariant(user), EmptyVariant(),
                                    TASK_LOGON_GROUP, TextVariant(noSddl), &registered);
  // A failed HRESULT comes back as a negative int; success answers 0.
  return FAILED(hr) ? hr : 0;
}

int DeleteLogonTask(const wchar_t* name) {
  ComPtr<ITaskService> service;
  ComPtr<ITaskFolder> root;
  const HRESULT hr = OpenRoot(&service, &root);
  if (FAILED(hr)) return hr;
  // The delete's result is not checked, so a missing task still answers 0.
  root->DeleteTask(Bstr(name), 0);
  return 0;
}

}  // namespace logon_task
