// ExitWindowsEx and InitiateSystemShutdownExW: privilege checks, what the
// machine records, and that the session goes on.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "journal.h"
#include "machine_profile.h"
#include "token_scope.h"

namespace {

constexpr DWORD kPlannedOsReason = 0x80020000;

std::wstring LastLifeEvent(sim::journal::Mark mark) {
  std::wstring last;
  for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"machine" && e.event == L"life") last = e.Get(L"event");
  }
  return last;
}

class ShutdownTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile)); }

  static DWORD Requests() { return sim::ReadMachineDword(L"PowerActions", L"ShutdownRequests", 0); }
};

TEST_F(ShutdownTest, ExitWindowsExNeedsTheShutdownPrivilegeEnabled) {
  sim_test::ProcessPrivilege disabled(SE_SHUTDOWN_NAME, false);
  ASSERT_TRUE(disabled.ok());
  SetLastError(0);
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, kPlannedOsReason));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
  EXPECT_EQ(Requests(), 0u);
  // Logging off needs no privilege.
  EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0));
  EXPECT_EQ(sim::ReadMachineString(L"PowerActions", L"LastShutdownAction", L""), L"logoff");
}

TEST_F(ShutdownTest, ExitWindowsExRecordsTheRequestAndTheSessionGoesOn) {
  struct Case {
    UINT flags;
    const wchar_t* action;
    DWORD forced;
    const wchar_t* lifeEvent;
  };
  const Case cases[] = {
      {EWX_REBOOT | EWX_FORCE, L"restart", 1, L"restart"},
      {EWX_SHUTDOWN | EWX_FORCE, L"shutdown", 1, L"shutdown"},
      {EWX_POWEROFF, L"shutdown", 0, L"shutdown"},
      {EWX_REBOOT | EWX_FORCEIFHUNG, L"restart", 1, L"restart"},
  };
  sim_test::ProcessPrivilege enabled(SE_SHUTDOWN_NAME, true);
  ASSERT_TRUE(enabled.ok());
  DWORD count = 0;
  for (const Case& c : cases) {
    sim::journal::Mark mark = sim::journal::CurrentMark();
    ASSERT_TRUE(ExitWindowsEx(c.flags, kPlannedOsReason)) << c.flags;
    EXPECT_EQ(Requests(), ++count);
    EXPECT_EQ(sim::ReadMachineString(L"PowerActions", L"LastShutdownAction", L""), c.action) << c.flags;
    EXPECT_EQ(sim::ReadMachineDword(L"PowerActions", L"LastShutdownForced", 9), c.forced) << c.flags;
    EXPECT_EQ(sim::ReadMachineDword(L"PowerActions", L"LastShutdownReason", 0), kPlannedOsReason);
    EXPECT_EQ(LastLifeEvent(mark), c.lifeEvent) << c.flags;
  }
  // Still here: the Wine session was not ended.
  EXPECT_TRUE(sim::journal::ReadAll().size() > 1);
}

TEST_F(ShutdownTest, InitiateSystemShutdownExChecksMachineTimeoutAndPrivilege) {
  wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerNameW(computer, &size));
  const std::wstring local = std::wstring(L"\\\\") + computer;
  struct Case {
    const wchar_t* machine;
    DWORD timeout;
    bool privilege;
    DWORD error;  // 0: accepted
  };
  const Case cases[] = {
      {nullptr, 0, false, ERROR_PRIVILEGE_NOT_HELD},
      {L"\\\\ELSEWHERE", 0, true, ERROR_BAD_NETPATH},
      {nullptr, 11u * 365 * 24 * 60 * 60, true, ERROR_INVALID_PARAMETER},
      {nullptr, 0, true, 0},
      {local.c_str(), 30, true, 0},
  };
  DWORD count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.machine ? c.machine : L"(local)") + L" " + std::to_wstring(c.timeout));
    sim_test::ProcessPrivilege privilege(SE_SHUTDOWN_NAME, c.privilege);
    ASSERT_TRUE(privilege.ok());
    sim::journal::Mark mark = sim::journal::CurrentMark();
    SetLastError(0);
    const BOOL ok = InitiateSystemShutdownExW(const_cast<LPWSTR>(c.machine), nullptr, c.timeout, FALSE, TRUE, 0);
    if (c.error != 0) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(Requests(), count);
      EXPECT_EQ(LastLifeEvent(mark), L"");
    } else {
      EXPECT_TRUE(ok);
      EXPECT_EQ(Requests(), ++count);
      EXPECT_EQ(LastLifeEvent(mark), L"restart");
    }
  }
  sim_test::ProcessPrivilege enabled(SE_SHUTDOWN_NAME, true);
  ASSERT_TRUE(InitiateSystemShutdownExW(nullptr, nullptr, 0, TRUE, FALSE, 0));
  EXPECT_EQ(sim::ReadMachineString(L"PowerActions", L"LastShutdownAction", L""), L"shutdown");
  EXPECT_EQ(sim::ReadMachineDword(L"PowerActions", L"LastShutdownForced", 0), 1u);
  EXPECT_EQ(sim::ReadMachineString(L"PowerActions", L"LastShutdownCaller", L""), L"InitiateSystemShutdownExW");
}

}  // namespace
