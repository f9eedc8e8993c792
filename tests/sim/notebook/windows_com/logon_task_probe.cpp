// A 32-bit program that registers a logon task the way the 32-bit
// installer custom action does: for the Administrators group, TASK_CREATE.
// Arguments: task name, program path. Exit code: the HRESULT.
#include <initguid.h>

#include <windows.h>
#include <taskschd.h>

#include <string>

#include "com_ptr.h"
#include "trigger_interfaces.h"
#include "unique_handle.h"

namespace {

std::wstring AdministratorsName() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID sid = nullptr;
  if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &sid)) {
    return L"";
  }
  wchar_t name[256], domain[256];
  DWORD nameSize = 256, domainSize = 256;
  SID_NAME_USE use;
  const BOOL ok = ::LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use);
  ::FreeSid(sid);
  return ok ? name : L"";
}

class Bstr {
 public:
  explicit Bstr(const std::wstring& s) : m_b(::SysAllocString(s.c_str())) {}
  ~Bstr() { ::SysFreeString(m_b); }
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b;
};

HRESULT RegisterLogonTask(const std::wstring& name, const std::wstring& program) {
  kd::ComPtr<ITaskService> service;
  HRESULT hr = ::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                  reinterpret_cast<void**>(service.GetAddressOf()));
  if (FAILED(hr)) return hr;
  VARIANT empty;
  ::VariantInit(&empty);
  if (FAILED(hr = service->Connect(empty, empty, empty, empty))) return hr;
  kd::ComPtr<ITaskFolder> root;
  if (FAILED(hr = service->GetFolder(Bstr(L"\\"), &root))) return hr;
  root->DeleteTask(Bstr(name), 0);
  kd::ComPtr<ITaskDefinition> task;
  if (FAILED(hr = service->NewTask(0, &task))) return hr;
  kd::ComPtr<ITriggerCollection> triggers;
  kd::ComPtr<ITrigger> trigger;
  if (FAILED(hr = task->get_Triggers(&triggers)) || FAILED(hr = triggers->Create(TASK_TRIGGER_LOGON, &trigger))) {
    return hr;
  }
  kd::ComPtr<IPrincipal> principal;
  if (FAILED(hr = task->get_Principal(&principal)) || FAILED(hr = principal->put_Id(Bstr(L"Principal1"))) ||
      FAILED(hr = principal->put_LogonType(TASK_LOGON_INTERACTIVE_TOKEN)) ||
      FAILED(hr = principal->put_RunLevel(TASK_RUNLEVEL_HIGHEST))) {
    return hr;
  }
  kd::ComPtr<IActionCollection> actions;
  kd::ComPtr<IAction> action;
  kd::ComPtr<IExecAction> exec;
  if (FAILED(hr = task->get_Actions(&actions)) || FAILED(hr = actions->Create(TASK_ACTION_EXEC, &action)) ||
      FAILED(hr = action.As(&exec)) || FAILED(hr = exec->put_Path(Bstr(program))) ||
      FAILED(hr = exec->put_Arguments(Bstr(L"32-bit")))) {
    return hr;
  }
  VARIANT user;
  user.vt = VT_BSTR;
  Bstr group(AdministratorsName());
  user.bstrVal = group;
  VARIANT sddl;
  sddl.vt = VT_BSTR;
  Bstr emptyText(L"");
  sddl.bstrVal = emptyText;
  kd::ComPtr<IRegisteredTask> registered;
  return root->RegisterTaskDefinition(Bstr(name), task.Get(), TASK_CREATE, user, empty, TASK_LOGON_GROUP, sddl,
                                      &registered);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return static_cast<int>(E_INVALIDARG);
  kd::ComApartment com;
  if (FAILED(com.result())) return static_cast<int>(com.result());
  return static_cast<int>(RegisterLogonTask(argv[1], argv[2]));
}
