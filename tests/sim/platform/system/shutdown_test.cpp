// ExitWindowsEx and InitiateSystemShutdownExW: privilege checks, what the
// machine records, and the whole restart or shut-down that follows the
// call: the calling program (a helper process here) is asked, told and
// ended with the session, the machine restarts and the user logs on.
#include <gtest/gtest.h>
#include <windows.h>
#include <powrprof.h>

#include <string>
#include <vector>

#include "helper_process.h"
#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "power_guids.h"
#include "token_scope.h"

namespace {

using sim::journal::Entry;

constexpr DWORD kPlannedOsReason = 0x80020000;
constexpr DWORD kEndedExitCode = 0x40010004;
constexpr DWORD kWaitMs = 60000;

std::wstring LastLifeEvent(sim::journal::Mark mark) {
  std::wstring last;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"machine" && e.event == L"life") last = e.Get(L"event");
  }
  return last;
}

bool WaitForEntry(sim::journal::Mark mark, DWORD pid, const wchar_t* component, const wchar_t* event,
                  Entry* found = nullptr) {
  return sim::journal::WaitFor(
      mark,
      [&](const Entry& e) { return (pid == 0 || e.pid == pid) && e.component == component && e.event == event; },
      kWaitMs, found);
}

// Position of the first entry of the component and event (with key=value
// when key is given), or entries.size().
size_t Find(const std::vector<Entry>& entries, const wchar_t* component, const wchar_t* event,
            const wchar_t* key = nullptr, const std::wstring& value = L"") {
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (e.component == component && e.event == event && (key == nullptr || e.Get(key) == value)) return i;
  }
  return entries.size();
}

class ShutdownTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile)); }

  static DWORD Requests() { return sim::ReadMachineDword(L"PowerActions", L"ShutdownRequests", 0); }

  // A program that asks for a restart and then holds its session end until
  // the test sets m_release; returns once the session end has reached it.
  void StartHeldRestart(const wchar_t* releaseName) {
    m_release.reset(CreateEventW(nullptr, TRUE, FALSE, releaseName));
    ASSERT_TRUE(m_release);
    m_mark = sim::journal::CurrentMark();
    m_holder = sim_test::StartHelper(std::wstring(L"shutdown exitwindows 6 --hold ") + releaseName);
    ASSERT_TRUE(m_holder);
    ASSERT_TRUE(WaitForEntry(m_mark, GetProcessId(m_holder.get()), L"helper", L"query-end-session"));
  }

  sim::journal::Mark m_mark = 0;
  kd::UniqueHandle m_release;
  kd::UniqueHandle m_holder;
};

TEST_F(ShutdownTest, ExitWindowsExNeedsTheShutdownPrivilegeEnabled) {
  sim_test::ProcessPrivilege disabled(SE_SHUTDOWN_NAME, false);
  ASSERT_TRUE(disabled.ok());
  SetLastError(0);
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, kPlannedOsReason));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
  EXPECT_EQ(Requests(), 0u);
  // Logging off needs no privilege and is only recorded.
  EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0));
  EXPECT_EQ(sim::ReadMachineString(L"PowerActions", L"LastShutdownAction", L""), L"logoff");
}

TEST_F(ShutdownTest, InitiateSystemShutdownExRefusesRemoteMachinesLongTimeoutsAndTheUnprivileged) {
  const struct {
    const wchar_t* machine;
    DWORD timeout;
    bool privilege;
    DWORD error;
  } cases[] = {
      {nullptr, 0, false, ERROR_PRIVILEGE_NOT_HELD},
      {L"\\\\ELSEWHERE", 0, true, ERROR_BAD_NETPATH},
      {nullptr, 11u * 365 * 24 * 60 * 60, true, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.machine ? c.machine : L"(local)") + L" " + std::to_wstring(c.timeout));
    sim_test::ProcessPrivilege privilege(SE_SHUTDOWN_NAME, c.privilege);
    ASSERT_TRUE(privilege.ok());
    sim::journal::Mark mark = sim::journal::CurrentMark();
    SetLastError(0);
    EXPECT_FALSE(InitiateSystemShutdownExW(const_cast<LPWSTR>(c.machine), nullptr, c.timeout, TRUE, TRUE, 0));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(Requests(), 0u);
    EXPECT_EQ(LastLifeEvent(mark), L"");
  }
}

TEST_F(ShutdownTest, TheCallerIsEndedWithTheSessionAndTheMachineStartsAgain) {
  const struct {
    const wchar_t* arguments;
    const wchar_t* action;
    const wchar_t* caller;
    DWORD forced;
  } cases[] = {
      {L"shutdown exitwindows 6", L"restart", L"ExitWindowsEx", 1},
      {L"shutdown exitwindows 5", L"shutdown", L"ExitWindowsEx", 1},
      // EWX_FORCE ends a program that refuses all the same.
      {L"shutdown exitwindows 6 --refuse", L"restart", L"ExitWindowsEx", 1},
      {L"shutdown initiate 1 1", L"restart", L"InitiateSystemShutdownExW", 1},
      {L"shutdown initiate 1 0", L"shutdown", L"InitiateSystemShutdownExW", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    const sim::journal::Mark mark = sim::journal::CurrentMark();
    kd::UniqueHandle helper = sim_test::StartHelper(c.arguments);
    ASSERT_TRUE(helper);
    const DWORD helperId = GetProcessId(helper.get());
    Entry request;
    ASSERT_TRUE(WaitForEntry(mark, helperId, L"helper", L"shutdown-request", &request));
    ASSERT_EQ(request.Get(L"ok"), L"1") << request.Get(L"error");
    Entry complete;
    ASSERT_TRUE(WaitForEntry(mark, 0, L"machine", L"shutdown-complete", &complete));
    EXPECT_EQ(complete.Get(L"result"), L"started");
    EXPECT_EQ(complete.Get(L"action"), c.action);
    EXPECT_EQ(sim_test::WaitForExit(helper.get(), kWaitMs), kEndedExitCode);

    const std::vector<Entry> entries = sim::journal::ReadSince(mark);
    const size_t query = Find(entries, L"helper", L"query-end-session");
    const size_t told = Find(entries, L"helper", L"end-session", L"ending", L"1");
    const size_t ended = Find(entries, L"machine", L"program-ended", L"pid", std::to_wstring(helperId));
    const size_t down = Find(entries, L"machine", L"life", L"event", c.action);
    const size_t boot = Find(entries, L"machine", L"boot-scheme", L"recorded", L"1");
    const size_t logon = Find(entries, L"machine", L"life", L"event", L"logon");
    const size_t done = Find(entries, L"machine", L"shutdown-complete", L"result", L"started");
    ASSERT_LT(done, entries.size());
    EXPECT_LT(query, told);
    EXPECT_LT(told, ended);
    EXPECT_LT(ended, down);
    EXPECT_LT(down, boot);
    EXPECT_LT(boot, logon);
    EXPECT_LT(logon, done);

    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(sim::ReadMachineString(L"PowerActions", L"LastShutdownAction", L""), c.action);
    EXPECT_EQ(sim::ReadMachineString(L"PowerActions", L"LastShutdownCaller", L""), c.caller);
    EXPECT_EQ(sim::ReadMachineDword(L"PowerActions", L"LastShutdownForced", 9), c.forced);
    EXPECT_EQ(sim::ReadMachineDword(L"PowerActions", L"LastShutdownReason", 0), kPlannedOsReason);
    EXPECT_FALSE(sim::ShutdownInProgress());
  }
}

TEST_F(ShutdownTest, WithoutForceARefusingProgramCancelsTheRestart) {
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  kd::UniqueHandle helper = sim_test::StartHelper(L"shutdown exitwindows 2 --refuse");
  ASSERT_TRUE(helper);
  const DWORD helperId = GetProcessId(helper.get());
  Entry complete;
  ASSERT_TRUE(WaitForEntry(mark, 0, L"machine", L"shutdown-complete", &complete));
  EXPECT_EQ(complete.Get(L"result"), L"cancelled");
  Entry told;
  ASSERT_TRUE(WaitForEntry(mark, helperId, L"helper", L"end-session", &told));
  EXPECT_EQ(told.Get(L"ending"), L"0");
  EXPECT_EQ(LastLifeEvent(mark), L"");
  EXPECT_EQ(WaitForSingleObject(helper.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the program goes on";
  TerminateProcess(helper.get(), 0);
  EXPECT_EQ(sim_test::WaitForExit(helper.get(), kWaitMs), 0u);
}

TEST_F(ShutdownTest, ASecondRequestWhileOneIsUnderWayIsRefused) {
  ASSERT_NO_FATAL_FAILURE(StartHeldRestart(L"ShutdownTestRelease"));
  const sim::journal::Mark mark = m_mark;

  kd::UniqueHandle second = sim_test::StartHelper(L"shutdown exitwindows 6");
  ASSERT_TRUE(second);
  Entry refused;
  ASSERT_TRUE(WaitForEntry(mark, GetProcessId(second.get()), L"helper", L"shutdown-request", &refused));
  EXPECT_EQ(refused.Get(L"ok"), L"0");
  EXPECT_EQ(refused.Get(L"error"), std::to_wstring(ERROR_SHUTDOWN_IN_PROGRESS));

  ASSERT_TRUE(SetEvent(m_release.get()));
  ASSERT_TRUE(WaitForEntry(mark, 0, L"machine", L"shutdown-complete"));
  EXPECT_EQ(Requests(), 1u);
  // The second program started after the session's programs were counted.
  TerminateProcess(second.get(), 0);
  sim_test::WaitForExit(second.get(), kWaitMs);
  EXPECT_EQ(sim_test::WaitForExit(m_holder.get(), kWaitMs), kEndedExitCode);
}

// A reset makes a new machine only once the old one's restart has ended,
// so the restart never reaches the new machine's programs.
TEST_F(ShutdownTest, AResetWaitsForTheRestartUnderWay) {
  ASSERT_NO_FATAL_FAILURE(StartHeldRestart(L"ShutdownTestResetRelease"));
  kd::UniqueHandle carrier(
      OpenProcess(SYNCHRONIZE, FALSE, sim::ReadMachineDword(L"PowerActions", L"ShutdownProcess", 0)));
  ASSERT_TRUE(carrier);
  kd::UniqueHandle releaser(CreateThread(
      nullptr, 0,
      [](void* event) -> DWORD {
        Sleep(500);
        SetEvent(static_cast<HANDLE>(event));
        return 0;
      },
      m_release.get(), 0, nullptr));
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  EXPECT_EQ(WaitForSingleObject(carrier.get(), 0), WAIT_OBJECT_0);
  EXPECT_FALSE(sim::ShutdownInProgress());
  for (const Entry& e : sim::journal::ReadAll()) {
    EXPECT_FALSE(e.component == L"machine" && e.event == L"shutdown-complete");
  }
  WaitForSingleObject(releaser.get(), kWaitMs);
  EXPECT_EQ(sim_test::WaitForExit(m_holder.get(), kWaitMs), kEndedExitCode);
}

TEST_F(ShutdownTest, TheSchemeAProgramRecordsAtTheSessionEndRunsAfterTheRestart) {
  ASSERT_TRUE(sim::ResetMachine(L"boot-model"));
  const GUID kBootScheme = {0x4835FF29, 0xF23E, 0x1F7D, {0x0A, 0xF1, 0xEF, 0xDD, 0xCA, 0xBA, 0xAA, 0xE7}};
  GUID boot = kBootScheme;
  GUID* destination = &boot;
  ASSERT_EQ(PowerDuplicateScheme(nullptr, &kd::power::kSchemePowerSaver, &destination), 0u);
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  kd::UniqueHandle helper =
      sim_test::StartHelper(L"shutdown exitwindows 6 --next-boot 4835ff29-f23e-1f7d-0af1-efddcabaaae7");
  ASSERT_TRUE(helper);
  const DWORD helperId = GetProcessId(helper.get());
  ASSERT_TRUE(WaitForEntry(mark, 0, L"machine", L"shutdown-complete"));

  GUID* running = nullptr;
  ASSERT_EQ(PowerGetActiveScheme(nullptr, &running), 0u);
  EXPECT_TRUE(IsEqualGUID(*running, kBootScheme));
  LocalFree(running);
  // The helper wrote as the system, between impersonating and reverting.
  std::vector<std::wstring> helperDid;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.pid != helperId) continue;
    if (e.component == L"identity" && e.event != L"GetTokenInformation") {
      helperDid.push_back(e.event + L" " + (e.event == L"revert" ? e.Get(L"was") : e.Get(L"user")));
    } else if (e.component == L"registry" || e.event == L"next-boot") {
      helperDid.push_back(e.event + L" " + e.Get(L"user") + L" " + e.Get(L"rc"));
    }
  }
  EXPECT_EQ(helperDid, (std::vector<std::wstring>{L"impersonate S-1-5-18", L"RegOpenKeyExW S-1-5-18 0",
                                                  L"revert S-1-5-18", L"next-boot  0"}));
}

}  // namespace
