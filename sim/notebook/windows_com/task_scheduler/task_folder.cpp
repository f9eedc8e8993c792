#include "task_folder.h"

#include "journal.h"
#include "task_definition.h"

namespace nb::tasks {
namespace {

constexpr wchar_t kComponent[] = L"task-scheduler";
// SCHED_E_MISSINGNODE: a definition without an action is incomplete.
constexpr HRESULT kMissingNode = static_cast<HRESULT>(0x80041319);

HRESULT FromWin32(DWORD rc) { return HRESULT_FROM_WIN32(rc); }

// The account a task is registered for must exist, as Windows checks
// when it maps the name to a security id.
bool AccountExists(const std::wstring& account) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof(sid);
  wchar_t domain[256];
  DWORD domainSize = ARRAYSIZE(domain);
  SID_NAME_USE use;
  return ::LookupAccountNameW(nullptr, account.c_str(), sid, &sidSize, domain, &domainSize, &use) != FALSE;
}

std::wstring CurrentUser() {
  wchar_t user[256];
  DWORD size = ARRAYSIZE(user);
  return ::GetUserNameW(user, &size) ? user : L"";
}

std::wstring NewTaskName() {
  GUID guid;
  wchar_t text[40] = L"";
  if (SUCCEEDED(::CoCreateGuid(&guid))) ::StringFromGUID2(guid, text, ARRAYSIZE(text));
  return text;
}

// Who the task runs as, from the registration's user and logon type.
HRESULT ApplyRegistrationPrincipal(const std::wstring& user, TASK_LOGON_TYPE logonType, sim::tasks::Task* task) {
  if (logonType < TASK_LOGON_NONE || logonType > TASK_LOGON_INTERACTIVE_TOKEN_OR_PASSWORD) return E_INVALIDARG;
  if (logonType == TASK_LOGON_GROUP) {
    if (user.empty()) return E_INVALIDARG;
    if (!AccountExists(user)) return FromWin32(ERROR_NONE_MAPPED);
    task->groupId = user;
    task->userId.clear();
  } else if (!user.empty()) {
    if (!AccountExists(user)) return FromWin32(ERROR_NONE_MAPPED);
    task->userId = user;
    task->groupId.clear();
  } else if (task->userId.empty() && task->groupId.empty()) {
    task->userId = CurrentUser();
  }
  task->logonType = static_cast<DWORD>(logonType);
  return S_OK;
}

bool HasRegistrationTrigger(const sim::tasks::Task& task) {
  for (const sim::tasks::Trigger& t : task.triggers) {
    if (t.type == sim::tasks::kTriggerRegistration && t.enabled) return true;
  }
  return false;
}

}  // namespace

STDMETHODIMP RegisteredTask::get_State(TASK_STATE* state) {
  if (state == nullptr) return E_POINTER;
  DWORD value = TASK_STATE_UNKNOWN;
  const DWORD rc = sim::tasks::ReadState(m_name, &value);
  *state = static_cast<TASK_STATE>(value);
  return FromWin32(rc);
}

STDMETHODIMP RegisteredTask::get_Enabled(VARIANT_BOOL* enabled) {
  if (enabled == nullptr) return E_POINTER;
  sim::tasks::Task task;
  const DWORD rc = sim::tasks::Load(m_name, &task);
  *enabled = rc == ERROR_SUCCESS && task.enabled ? VARIANT_TRUE : VARIANT_FALSE;
  return FromWin32(rc);
}

STDMETHODIMP RegisteredTask::put_Enabled(VARIANT_BOOL enabled) {
  sim::tasks::Task task;
  DWORD rc = sim::tasks::Load(m_name, &task);
  if (rc == ERROR_SUCCESS) {
    task.enabled = enabled != VARIANT_FALSE;
    rc = sim::tasks::Save(m_name, task);
  }
  sim::journal::Append(kComponent, L"enable",
                       sim::journal::Details().Add(L"task", m_name).Add(L"enabled", enabled ? 1 : 0).Add(L"rc", rc));
  return FromWin32(rc);
}

STDMETHODIMP RegisteredTask::get_Definition(ITaskDefinition** definition) {
  if (definition == nullptr) return E_POINTER;
  *definition = nullptr;
  sim::tasks::Task task;
  const DWORD rc = sim::tasks::Load(m_name, &task);
  if (rc != ERROR_SUCCESS) return FromWin32(rc);
  return com::Return(TaskDefinition::Create(task), definition);
}

STDMETHODIMP RootFolder::GetFolder(BSTR path, ITaskFolder** folder) {
  if (folder == nullptr) return E_POINTER;
  *folder = nullptr;
  const std::wstring p = com::FromBstr(path);
  if (!p.empty() && p != L"\\") return FromWin32(ERROR_FILE_NOT_FOUND);
  return com::Return(kd::ComPtr<RootFolder>(this), folder);
}

STDMETHODIMP RootFolder::GetTask(BSTR path, IRegisteredTask** task) {
  if (task == nullptr) return E_POINTER;
  *task = nullptr;
  std::wstring name;
  if (!sim::tasks::NormaliseName(com::FromBstr(path), &name)) return FromWin32(ERROR_FILE_NOT_FOUND);
  if (!sim::tasks::Exists(name)) return FromWin32(ERROR_FILE_NOT_FOUND);
  return com::Return(com::Make<RegisteredTask>(name), task);
}

STDMETHODIMP RootFolder::DeleteTask(BSTR path, LONG flags) {
  std::wstring name;
  DWORD rc = ERROR_FILE_NOT_FOUND;
  if (flags != 0) {
    rc = ERROR_INVALID_PARAMETER;
  } else if (sim::tasks::NormaliseName(com::FromBstr(path), &name)) {
    rc = sim::tasks::Remove(name);
  }
  sim::journal::Append(kComponent, L"delete",
                       sim::journal::Details().Add(L"task", com::FromBstr(path)).Add(L"rc", rc));
  return FromWin32(rc);
}

STDMETHODIMP RootFolder::RegisterTaskDefinition(BSTR path, ITaskDefinition* definition, LONG flags, VARIANT user,
                                                VARIANT, TASK_LOGON_TYPE logonType, VARIANT,
                                                IRegisteredTask** registered) {
  if (registered) *registered = nullptr;
  if (definition == nullptr) return E_POINTER;
  kd::ComPtr<TaskDefinition> ours;
  if (FAILED(definition->QueryInterface(IID_NotebookTaskDefinition, reinterpret_cast<void**>(ours.GetAddressOf())))) {
    return E_INVALIDARG;
  }
  std::wstring name;
  if (path == nullptr || ::SysStringLen(path) == 0) {
    name = NewTaskName();
  } else if (!sim::tasks::NormaliseName(com::FromBstr(path), &name)) {
    return FromWin32(ERROR_PATH_NOT_FOUND);
  }

  sim::tasks::Task task = ours->Snapshot();
  HRESULT hr = ApplyRegistrationPrincipal(com::VariantText(user), logonType, &task);
  if (SUCCEEDED(hr) && task.actions.empty()) hr = kMissingNode;
  const bool exists = sim::tasks::Exists(name);
  if (SUCCEEDED(hr) && exists && !(flags & TASK_UPDATE)) hr = FromWin32(ERROR_ALREADY_EXISTS);
  if (SUCCEEDED(hr) && !exists && !(flags & TASK_CREATE)) hr = FromWin32(ERROR_FILE_NOT_FOUND);
  if (flags & TASK_DISABLE) task.enabled = false;
  if (SUCCEEDED(hr) && !(flags & TASK_VALIDATE_ONLY)) hr = FromWin32(sim::tasks::Save(name, task));
  sim::journal::Append(kComponent, L"register",
                       sim::journal::Details()
                           .Add(L"task", name)
                           .AddHex(L"flags", static_cast<unsigned long>(flags))
                           .Add(L"user", task.groupId.empty() ? task.userId : task.groupId)
                           .Add(L"logon", static_cast<long long>(logonType))
                           .Add(L"triggers", static_cast<long long>(task.triggers.size()))
                           .Add(L"actions", static_cast<long long>(task.actions.size()))
                           .AddHex(L"hr", static_cast<unsigned long>(hr)));
  if (FAILED(hr) || (flags & TASK_VALIDATE_ONLY)) return hr;

  // The service fires registration triggers as soon as the task is stored.
  if (task.enabled && HasRegistrationTrigger(task) && !(flags & TASK_IGNORE_REGISTRATION_TRIGGERS)) {
    sim::tasks::Start(name, L"registration");
  }
  if (registered == nullptr) return S_OK;
  return com::Return(com::Make<RegisteredTask>(name), registered);
}

}  // namespace nb::tasks
