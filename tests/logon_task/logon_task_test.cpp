// Install.dll's custom actions as the installer runs them: a 32-bit host
// with a real package handle, the notebook's Task Scheduler behind them, and
// the task they leave in the notebook's task store.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "process_helpers.h"
#include "task_store.h"

namespace {

constexpr wchar_t kTaskName[] = L"VELK Q5N";
constexpr DWORD kNotWindows60 = static_cast<DWORD>(-1);
constexpr DWORD kNotRun = 0xDEADDEAD;  // the host did not start or end

std::wstring TestDir() { return testsupport::BuildDirectory() + L"\\tests"; }
std::wstring TaskProgram() { return TestDir() + L"\\task_program.exe"; }

class LogonTaskTest : public ::testing::Test {
 protected:
  // The custom action in the 32-bit host, with "CustomActionData" = value.
  // The platform seam is 64-bit only, so the host's GetVersion is Wine's:
  // Wine's per-program version is set to the profile's Windows for it.
  static DWORD RunAction(const wchar_t* action, const std::wstring& value) {
    const bool vista = sim::ReadMachineDword(L"Windows", L"MinorVersion", 1) == 0 &&
                       sim::ReadMachineDword(L"Windows", L"MajorVersion", 6) == 6;
    const wchar_t* wineVersion = vista ? L"vista" : L"win7";
    if (::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\install_caller.exe", L"Version", REG_SZ,
                          wineVersion, static_cast<DWORD>((wcslen(wineVersion) + 1) * sizeof(wchar_t))) !=
        ERROR_SUCCESS) {
      ADD_FAILURE() << "Wine's version for the host not set";
      return kNotRun;
    }
    testsupport::ChildProcess host;
    const std::wstring arguments = L"\"" + testsupport::BuildDirectory() + L"\\sim\\Install.dll\" " + action +
                                   L" \"" + value + L"\"";
    if (!host.Start(TestDir() + L"\\x86\\install_caller.exe", arguments)) return kNotRun;
    DWORD exitCode = kNotRun;
    if (!host.WaitExit(60000, &exitCode)) ADD_FAILURE() << "the custom action did not end";
    return exitCode;
  }

  static bool LoadTask(sim::tasks::Task* task) { return sim::tasks::Load(kTaskName, task) == ERROR_SUCCESS; }
};

// The group is named by its local name; Windows knows it by its SID.
bool IsAdministratorsGroup(const std::wstring& name) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof(sid);
  wchar_t domain[256];
  DWORD domainSize = 256;
  SID_NAME_USE use;
  return ::LookupAccountNameW(nullptr, name.c_str(), sid, &sidSize, domain, &domainSize, &use) &&
         ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
}

// Installed twice, the second path wins; the logon then starts that program
// for the logged-on administrator; removal leaves no task, and a second
// removal still succeeds.
TEST_F(LogonTaskTest, OnVistaTheTaskStartsTheProgramAtLogonUntilRemoved) {
  ASSERT_TRUE(sim::ResetMachine(L"vista"));
  ASSERT_EQ(0u, RunAction(L"RunOnLogon", L"C:\\Program Files\\VELK\\Q5N\\Cellwarden.exe"));
  ASSERT_EQ(0u, RunAction(L"RunOnLogon", TaskProgram()));

  sim::tasks::Task task;
  ASSERT_TRUE(LoadTask(&task));
  EXPECT_EQ(L"VELK SSD", task.author);
  EXPECT_EQ(L"Q5N Logon start", task.description);
  EXPECT_EQ(L"Principal1", task.principalId);
  EXPECT_TRUE(IsAdministratorsGroup(task.groupId)) << task.groupId;
  EXPECT_EQ(sim::tasks::kLogonGroup, task.logonType);
  EXPECT_EQ(1u, task.runLevel);
  EXPECT_FALSE(task.disallowStartIfOnBatteries);
  EXPECT_FALSE(task.stopIfGoingOnBatteries);
  EXPECT_EQ(L"PT0S", task.executionTimeLimit);
  EXPECT_EQ(2u, task.multipleInstances);
  ASSERT_EQ(1u, task.triggers.size());
  EXPECT_EQ(sim::tasks::kTriggerLogon, task.triggers[0].type);
  EXPECT_EQ(L"", task.triggers[0].userId);
  ASSERT_EQ(1u, task.actions.size());
  EXPECT_EQ(TaskProgram(), task.actions[0].path);
  EXPECT_EQ(L"", task.actions[0].arguments);

  const sim::journal::Mark mark = sim::journal::CurrentMark();
  sim::OnLifeEvent(sim::LifeEvent::kLogon);
  EXPECT_TRUE(sim::journal::WaitFor(
      mark, [](const sim::journal::Entry& e) { return e.component == L"task-program" && e.event == L"ran"; },
      20000));

  EXPECT_EQ(0u, RunAction(L"DeleteRunOnLogon", L""));
  EXPECT_FALSE(sim::tasks::Exists(kTaskName));
  EXPECT_EQ(0u, RunAction(L"DeleteRunOnLogon", L""));
}

// Windows 7 starts the agent another way: neither action touches a task.
TEST_F(LogonTaskTest, OnWindows7NeitherActionTouchesTheTask) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  sim::tasks::Task earlier;
  earlier.author = L"earlier";
  earlier.actions.push_back({L"", L"C:\\earlier.exe", L"", L""});
  ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), sim::tasks::Save(kTaskName, earlier));

  EXPECT_EQ(kNotWindows60, RunAction(L"RunOnLogon", TaskProgram()));
  EXPECT_EQ(1u, RunAction(L"DeleteRunOnLogon", L""));
  sim::tasks::Task task;
  ASSERT_TRUE(LoadTask(&task));
  EXPECT_EQ(L"earlier", task.author);
  ASSERT_EQ(1u, task.actions.size());
  EXPECT_EQ(L"C:\\earlier.exe", task.actions[0].path);
}

// A stopped scheduler service: both actions report its failure.
TEST_F(LogonTaskTest, AnUnreachableSchedulerIsReportedToTheInstaller) {
  ASSERT_TRUE(sim::ResetMachine(L"vista"));
  constexpr DWORD kServiceNotStarted = 0x80070426;
  ASSERT_TRUE(sim::WriteMachineDword(L"TaskScheduler", L"ConnectError", kServiceNotStarted));
  EXPECT_EQ(kServiceNotStarted, RunAction(L"RunOnLogon", TaskProgram()));
  EXPECT_EQ(kServiceNotStarted, RunAction(L"DeleteRunOnLogon", L""));
  EXPECT_FALSE(sim::tasks::Exists(kTaskName));
}

// The path buffer holds 259 characters and its terminator; a longer value
// is refused whole rather than cut into the path of another program.
TEST_F(LogonTaskTest, APathLongerThanTheBufferIsRefused) {
  struct Case {
    size_t length;
    DWORD result;
  };
  for (const Case& c : {Case{259, 0}, Case{260, 1}, Case{300, 1}}) {
    SCOPED_TRACE(c.length);
    ASSERT_TRUE(sim::ResetMachine(L"vista"));
    std::wstring path = L"C:\\" + std::wstring(c.length - 7, L'a') + L".exe";
    EXPECT_EQ(c.result, RunAction(L"RunOnLogon", path));
    sim::tasks::Task task;
    EXPECT_EQ(c.result == 0, LoadTask(&task));
    if (c.result == 0 && task.actions.size() == 1) {
      EXPECT_EQ(path, task.actions[0].path);
    }
  }
}

}  // namespace
