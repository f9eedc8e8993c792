// The task launcher against the notebook's Task Scheduler: what it
// registers, that the program starts, what stays behind, and that COM is
// left as the caller had it before its CoInitialize.
#include "my_task_scheduler.h"

#include <objbase.h>
#include <taskschd.h>

#include "feature_fixture.h"
#include "process_helpers.h"
#include "task_store.h"

namespace {

using featuretest::Entry;
using featuretest::TaskEvent;

constexpr wchar_t kTask[] = L"KdLauncherTest";

std::wstring Glimwick() { return testsupport::BuildDirectory() + L"\\sim\\Glimwick.exe"; }

// CoInitialize, RunTask, then whether RunTask left the apartment: a new
// CoInitializeEx answers S_OK only when nothing is initialised any more.
bool RunAndCheckUninitialised(const wchar_t* arguments, bool wait, bool* uninitialised) {
  EXPECT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
  agent::CMyTaskScheduler scheduler;
  const bool result = scheduler.RunTask(kTask, Glimwick().c_str(), arguments, wait);
  const HRESULT again = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  *uninitialised = again == S_OK;
  if (SUCCEEDED(again)) ::CoUninitialize();
  return result;
}

bool IsGlimwick(const Entry& e) { return e.component == L"glimwick"; }

class TaskLauncherTest : public featuretest::FeatureTest {};

// On battery, as the DPST switch runs in Battery Saving: the task must not
// be held back by the scheduler's battery defaults.
TEST_F(TaskLauncherTest, RunsTheProgramOnBatteryAndKeepsTheTaskOnlyWithoutTheWaitFlag) {
  struct Case {
    const wchar_t* arguments;
    bool wait;
    const wchar_t* commandArguments;  // as the program got them
    bool taskStays;
  };
  const Case cases[] = {
      {L"/EnableDPST", true, L"/EnableDPST", false},
      {nullptr, false, L"", true},
      {L"/DisableDPST", false, L"/DisableDPST", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments ? c.arguments : L"(null)");
    ResetTo(sim::kDefaultProfile);
    ASSERT_TRUE(sim::WritePowerSource({false, true, 60}));
    const sim::journal::Mark mark = sim::journal::CurrentMark();

    bool uninitialised = false;
    EXPECT_TRUE(RunAndCheckUninitialised(c.arguments, c.wait, &uninitialised));
    EXPECT_TRUE(uninitialised);

    const auto started = featuretest::WaitForEntries(mark, TaskEvent(L"start", kTask), 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].Get(L"reason"), L"registration");
    EXPECT_FALSE(started[0].Has(L"skipped"));
    EXPECT_EQ(started[0].Get(L"arguments"), c.commandArguments);
    // Glimwick tells apart no argument (usage) and the two switches.
    const auto ran = featuretest::WaitForEntries(mark, IsGlimwick, 1);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].Get(L"arguments"), c.commandArguments);

    EXPECT_EQ(sim::tasks::Exists(kTask), c.taskStays);
    if (c.taskStays) {
      sim::tasks::Task task;
      ASSERT_EQ(sim::tasks::Load(kTask, &task), static_cast<DWORD>(ERROR_SUCCESS));
      EXPECT_EQ(task.author, L"VELK SSD");
      EXPECT_EQ(task.principalId, L"Principal1");
      EXPECT_EQ(task.logonType, static_cast<DWORD>(TASK_LOGON_INTERACTIVE_TOKEN));
      EXPECT_EQ(task.runLevel, static_cast<DWORD>(TASK_RUNLEVEL_LUA));
      EXPECT_TRUE(task.startWhenAvailable);
      ASSERT_EQ(task.triggers.size(), 1u);
      EXPECT_EQ(task.triggers[0].type, sim::tasks::kTriggerRegistration);
      EXPECT_EQ(task.triggers[0].id, L"Trigger1");
      ASSERT_EQ(task.actions.size(), 1u);
      EXPECT_EQ(task.actions[0].path, Glimwick());
      EXPECT_EQ(task.actions[0].arguments, c.commandArguments);
    }
  }
}

TEST_F(TaskLauncherTest, ALeftOverTaskOfTheSameNameIsReplaced) {
  bool uninitialised = false;
  const sim::journal::Mark first = sim::journal::CurrentMark();
  ASSERT_TRUE(RunAndCheckUninitialised(L"/DisableDPST", false, &uninitialised));
  ASSERT_EQ(featuretest::WaitForEntries(first, IsGlimwick, 1).size(), 1u);
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  EXPECT_TRUE(RunAndCheckUninitialised(L"/EnableDPST", true, &uninitialised));
  const auto ran = featuretest::WaitForEntries(mark, IsGlimwick, 1);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].Get(L"arguments"), L"/EnableDPST");
  EXPECT_FALSE(sim::tasks::Exists(kTask));
}

TEST_F(TaskLauncherTest, AStoppedSchedulerStartsNothingAndSaysSo) {
  ASSERT_TRUE(sim::WriteMachineDword(L"TaskScheduler", L"ConnectError", 0x80070422));
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  bool uninitialised = false;
  EXPECT_FALSE(RunAndCheckUninitialised(L"/EnableDPST", true, &uninitialised));
  EXPECT_TRUE(uninitialised);
  EXPECT_TRUE(featuretest::EntriesSince(mark, TaskEvent(L"register", kTask)).empty());
  EXPECT_FALSE(sim::tasks::Exists(kTask));
}

}  // namespace
