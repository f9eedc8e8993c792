// The notebook's Task Scheduler through Task Scheduler 2.0's interfaces,
// as the suite drives it: one-shot launches by a registration trigger and
// the logon task of the installer.
#include <initguid.h>

#include <windows.h>
#include <taskschd.h>

#include <gtest/gtest.h>

#include <string>

#include "com_ptr.h"
#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "trigger_interfaces.h"
#include "unique_handle.h"

namespace {

using kd::ComPtr;

constexpr HRESULT kFileNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

std::wstring TestDir() {
  wchar_t path[MAX_PATH];
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.rfind(L'\\'));
}

std::wstring ProgramPath() { return TestDir() + L"\\task_program.exe"; }

VARIANT Empty() {
  VARIANT v;
  ::VariantInit(&v);
  return v;
}

// A BSTR for one call.
class Bstr {
 public:
  explicit Bstr(const std::wstring& s) : m_b(::SysAllocStringLen(s.c_str(), static_cast<UINT>(s.size()))) {}
  ~Bstr() { ::SysFreeString(m_b); }
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b;
};

std::wstring Take(BSTR b) {
  std::wstring s = b ? b : L"";
  ::SysFreeString(b);
  return s;
}

VARIANT Text(const Bstr& b) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = b;
  return v;
}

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
  BOOL ok = ::LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use);
  ::FreeSid(sid);
  return ok ? name : L"";
}

class TaskSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    ASSERT_HRESULT_SUCCEEDED(m_com.result());
    ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                                IID_ITaskService, reinterpret_cast<void**>(m_service.GetAddressOf())));
    ASSERT_HRESULT_SUCCEEDED(m_service->Connect(Empty(), Empty(), Empty(), Empty()));
    ASSERT_HRESULT_SUCCEEDED(m_service->GetFolder(Bstr(L"\\"), &m_root));
  }

  // A definition as the suite fills it: one trigger of the type, one
  // program with its arguments.
  ComPtr<ITaskDefinition> Definition(TASK_TRIGGER_TYPE2 type, const std::wstring& arguments) {
    ComPtr<ITaskDefinition> task;
    EXPECT_HRESULT_SUCCEEDED(m_service->NewTask(0, &task));
    ComPtr<IRegistrationInfo> info;
    EXPECT_HRESULT_SUCCEEDED(task->get_RegistrationInfo(&info));
    EXPECT_HRESULT_SUCCEEDED(info->put_Author(Bstr(L"VELK SSD")));
    ComPtr<IPrincipal> principal;
    EXPECT_HRESULT_SUCCEEDED(task->get_Principal(&principal));
    EXPECT_HRESULT_SUCCEEDED(principal->put_Id(Bstr(L"Principal1")));
    EXPECT_HRESULT_SUCCEEDED(principal->put_LogonType(TASK_LOGON_INTERACTIVE_TOKEN));
    EXPECT_HRESULT_SUCCEEDED(principal->put_RunLevel(TASK_RUNLEVEL_HIGHEST));
    ComPtr<ITaskSettings> settings;
    EXPECT_HRESULT_SUCCEEDED(task->get_Settings(&settings));
    EXPECT_HRESULT_SUCCEEDED(settings->put_DisallowStartIfOnBatteries(VARIANT_FALSE));
    ComPtr<ITriggerCollection> triggers;
    EXPECT_HRESULT_SUCCEEDED(task->get_Triggers(&triggers));
    ComPtr<ITrigger> trigger;
    EXPECT_HRESULT_SUCCEEDED(triggers->Create(type, &trigger));
    if (trigger) {
      EXPECT_HRESULT_SUCCEEDED(trigger->put_Id(Bstr(L"Trigger1")));
    }
    ComPtr<IActionCollection> actions;
    EXPECT_HRESULT_SUCCEEDED(task->get_Actions(&actions));
    ComPtr<IAction> action;
    EXPECT_HRESULT_SUCCEEDED(actions->Create(TASK_ACTION_EXEC, &action));
    ComPtr<IExecAction> exec;
    if (action) {
      EXPECT_HRESULT_SUCCEEDED(action.As(&exec));
    }
    if (exec) {
      EXPECT_HRESULT_SUCCEEDED(exec->put_Path(Bstr(ProgramPath())));
      EXPECT_HRESULT_SUCCEEDED(exec->put_Arguments(Bstr(arguments)));
    }
    return task;
  }

  HRESULT Register(const wchar_t* name, ITaskDefinition* task, LONG flags, const std::wstring& user,
                   TASK_LOGON_TYPE logon) {
    Bstr userText(user);
    Bstr sddl(L"");
    ComPtr<IRegisteredTask> registered;
    return m_root->RegisterTaskDefinition(Bstr(name), task, flags, user.empty() ? Empty() : Text(userText),
                                          Empty(), logon, Text(sddl), &registered);
  }

  TASK_STATE State(const wchar_t* name) {
    ComPtr<IRegisteredTask> task;
    TASK_STATE state = TASK_STATE_UNKNOWN;
    if (SUCCEEDED(m_root->GetTask(Bstr(name), &task))) task->get_State(&state);
    return state;
  }

  static bool ProgramRan(sim::journal::Mark mark, const std::wstring& arguments) {
    return sim::journal::WaitFor(
        mark, [&](const sim::journal::Entry& e) { return e.component == L"task-program" && e.Get(L"arguments") == arguments; },
        20000);
  }

  kd::ComApartment m_com;
  ComPtr<ITaskService> m_service;
  ComPtr<ITaskFolder> m_root;
};

TEST_F(TaskSchedulerTest, RegistrationTaskRunsItsProgramWhileRegisteredAndCanBeDeleted) {
  kd::UniqueHandle hold(::CreateEventW(nullptr, TRUE, FALSE, L"nb-task-hold"));
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  ComPtr<ITaskDefinition> task = Definition(TASK_TRIGGER_REGISTRATION, L"hold nb-task-hold");
  ASSERT_HRESULT_SUCCEEDED(Register(L"Q5NIntlCtrl", task.Get(), TASK_CREATE_OR_UPDATE, L"",
                                    TASK_LOGON_INTERACTIVE_TOKEN));

  ASSERT_TRUE(ProgramRan(mark, L"hold nb-task-hold"));
  EXPECT_EQ(TASK_STATE_RUNNING, State(L"Q5NIntlCtrl"));
  ::SetEvent(hold.get());
  const DWORD start = ::GetTickCount();
  while (State(L"Q5NIntlCtrl") != TASK_STATE_READY && ::GetTickCount() - start < 20000) ::Sleep(50);
  EXPECT_EQ(TASK_STATE_READY, State(L"Q5NIntlCtrl"));

  // A second registration of the same name replaces the task and runs it again.
  const sim::journal::Mark again = sim::journal::CurrentMark();
  ASSERT_HRESULT_SUCCEEDED(Register(L"Q5NIntlCtrl", Definition(TASK_TRIGGER_REGISTRATION, L"/DisableDPST").Get(),
                                    TASK_CREATE_OR_UPDATE, L"", TASK_LOGON_INTERACTIVE_TOKEN));
  EXPECT_TRUE(ProgramRan(again, L"/DisableDPST"));

  EXPECT_HRESULT_SUCCEEDED(m_root->DeleteTask(Bstr(L"Q5NIntlCtrl"), 0));
  EXPECT_EQ(kFileNotFound, m_root->DeleteTask(Bstr(L"Q5NIntlCtrl"), 0));
  ComPtr<IRegisteredTask> gone;
  EXPECT_EQ(kFileNotFound, m_root->GetTask(Bstr(L"\\Q5NIntlCtrl"), &gone));
}

TEST_F(TaskSchedulerTest, LogonTaskForAGroupKeepsItsPartsRunsAtLogonAndSurvivesUntilDeleted) {
  const std::wstring admins = AdministratorsName();
  ASSERT_FALSE(admins.empty());
  ComPtr<ITaskDefinition> task = Definition(TASK_TRIGGER_LOGON, L"logon");
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  ASSERT_HRESULT_SUCCEEDED(Register(L"VELK Q5N", task.Get(), TASK_CREATE, admins, TASK_LOGON_GROUP));
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS),
            Register(L"VELK Q5N", task.Get(), TASK_CREATE, admins, TASK_LOGON_GROUP));

  // Read back through a new connection, as another process would.
  ComPtr<ITaskService> other;
  ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                              reinterpret_cast<void**>(other.GetAddressOf())));
  ASSERT_HRESULT_SUCCEEDED(other->Connect(Empty(), Empty(), Empty(), Empty()));
  ComPtr<ITaskFolder> root;
  ASSERT_HRESULT_SUCCEEDED(other->GetFolder(Bstr(L"\\"), &root));
  ComPtr<IRegisteredTask> registered;
  ASSERT_HRESULT_SUCCEEDED(root->GetTask(Bstr(L"VELK Q5N"), &registered));
  ComPtr<ITaskDefinition> stored;
  ASSERT_HRESULT_SUCCEEDED(registered->get_Definition(&stored));
  ComPtr<IPrincipal> principal;
  ASSERT_HRESULT_SUCCEEDED(stored->get_Principal(&principal));
  BSTR text = nullptr;
  principal->get_GroupId(&text);
  EXPECT_EQ(admins, Take(text));
  TASK_RUNLEVEL_TYPE level = TASK_RUNLEVEL_LUA;
  principal->get_RunLevel(&level);
  EXPECT_EQ(TASK_RUNLEVEL_HIGHEST, level);
  ComPtr<ITriggerCollection> triggers;
  ASSERT_HRESULT_SUCCEEDED(stored->get_Triggers(&triggers));
  ComPtr<ITrigger> trigger;
  ASSERT_HRESULT_SUCCEEDED(triggers->get_Item(1, &trigger));
  ComPtr<ILogonTrigger> logon;
  EXPECT_HRESULT_SUCCEEDED(trigger.As(&logon));
  ComPtr<IActionCollection> actions;
  ASSERT_HRESULT_SUCCEEDED(stored->get_Actions(&actions));
  ComPtr<IAction> action;
  ASSERT_HRESULT_SUCCEEDED(actions->get_Item(1, &action));
  ComPtr<IExecAction> exec;
  ASSERT_HRESULT_SUCCEEDED(action.As(&exec));
  exec->get_Path(&text);
  EXPECT_EQ(ProgramPath(), Take(text));

  // Registration alone does not start a logon task; the user's logon does.
  EXPECT_FALSE(sim::journal::WaitFor(
      mark, [](const sim::journal::Entry& e) { return e.component == L"task-scheduler" && e.event == L"start"; }, 0));
  sim::OnLifeEvent(sim::LifeEvent::kLogon);
  EXPECT_TRUE(ProgramRan(mark, L"logon"));

  EXPECT_HRESULT_SUCCEEDED(root->DeleteTask(Bstr(L"VELK Q5N"), 0));
  EXPECT_EQ(kFileNotFound, root->GetTask(Bstr(L"VELK Q5N"), &registered));
}

TEST_F(TaskSchedulerTest, RefusesWhatWindowsRefuses) {
  ComPtr<ITaskDefinition> noAction;
  ASSERT_HRESULT_SUCCEEDED(m_service->NewTask(0, &noAction));
  EXPECT_EQ(static_cast<HRESULT>(0x80041319),
            Register(L"empty", noAction.Get(), TASK_CREATE_OR_UPDATE, L"", TASK_LOGON_INTERACTIVE_TOKEN));
  ComPtr<ITaskDefinition> task = Definition(TASK_TRIGGER_LOGON, L"");
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NONE_MAPPED),
            Register(L"nobody", task.Get(), TASK_CREATE, L"No Such Group", TASK_LOGON_GROUP));
  EXPECT_EQ(kFileNotFound, Register(L"missing", task.Get(), TASK_UPDATE, L"", TASK_LOGON_INTERACTIVE_TOKEN));

  // A stopped scheduler service: connecting fails, and nothing is reachable.
  ASSERT_TRUE(sim::WriteMachineDword(L"TaskScheduler", L"ConnectError", 0x80070426));
  ComPtr<ITaskService> stopped;
  ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                              reinterpret_cast<void**>(stopped.GetAddressOf())));
  EXPECT_EQ(static_cast<HRESULT>(0x80070426), stopped->Connect(Empty(), Empty(), Empty(), Empty()));
  ComPtr<ITaskFolder> root;
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED), stopped->GetFolder(Bstr(L"\\"), &root));
}

// The installer's custom action is 32-bit: its tasks are the machine's.
TEST_F(TaskSchedulerTest, ATaskRegisteredByA32BitCallerIsTheMachines) {
  std::wstring commandLine = L"\"" + TestDir() + L"\\x86\\logon_task_probe.exe\" \"VELK Q5N\" \"" + ProgramPath() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  kd::UniqueHandle process(info.hProcess);
  kd::UniqueHandle thread(info.hThread);
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(process.get(), 60000));
  DWORD exitCode = 1;
  ::GetExitCodeProcess(process.get(), &exitCode);
  ASSERT_EQ(S_OK, static_cast<HRESULT>(exitCode));

  ComPtr<IRegisteredTask> registered;
  ASSERT_HRESULT_SUCCEEDED(m_root->GetTask(Bstr(L"VELK Q5N"), &registered));
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  sim::OnLifeEvent(sim::LifeEvent::kLogon);
  EXPECT_TRUE(ProgramRan(mark, L"32-bit"));
}

TEST_F(TaskSchedulerTest, AResetRemovesEveryTask) {
  ASSERT_HRESULT_SUCCEEDED(Register(L"VELK Q5N", Definition(TASK_TRIGGER_LOGON, L"").Get(), TASK_CREATE, L"",
                                    TASK_LOGON_INTERACTIVE_TOKEN));
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  ComPtr<IRegisteredTask> gone;
  EXPECT_EQ(kFileNotFound, m_root->GetTask(Bstr(L"VELK Q5N"), &gone));
}

}  // namespace
