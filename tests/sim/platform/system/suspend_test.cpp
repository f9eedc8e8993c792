// SetSuspendState: which sleep state the machine enters, the broadcasts a
// window of another process sees, and what the rest of the machine hears.
#include <gtest/gtest.h>
#include <windows.h>
#include <powrprof.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "helper_process.h"
#include "journal.h"
#include "machine_profile.h"
#include "token_scope.h"
#include "unique_handle.h"

namespace {

using sim::journal::Entry;

std::vector<std::wstring> LifeEventsSince(sim::journal::Mark mark) {
  std::vector<std::wstring> events;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"machine" && e.event == L"life") events.push_back(e.Get(L"event"));
  }
  return events;
}

constexpr wchar_t kSessionPowerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power";
constexpr DWORD kMinSleepOffset = 68;
constexpr DWORD kMaxSleepOffset = 72;

// The "SystemPowerPolicy" record as a program sees it in the registry.
std::vector<BYTE> ReadSystemPolicy() {
  std::vector<BYTE> record(512);
  DWORD size = static_cast<DWORD>(record.size());
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kSessionPowerKey, L"SystemPowerPolicy", RRF_RT_REG_BINARY, nullptr,
                   record.data(), &size) != ERROR_SUCCESS) {
    return {};
  }
  record.resize(size);
  return record;
}

// Writes one sleep-state field of the record as a program does; 0 deletes
// the value.
void WriteSystemPolicyField(DWORD offset, DWORD state) {
  kd::UniqueHkey key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionPowerKey, 0, KEY_ALL_ACCESS, key.put()), ERROR_SUCCESS);
  if (state == 0) {
    ASSERT_EQ(RegDeleteValueW(key.get(), L"SystemPowerPolicy"), ERROR_SUCCESS);
    return;
  }
  std::vector<BYTE> record = ReadSystemPolicy();
  ASSERT_EQ(record.size(), 232u);
  memcpy(&record[offset], &state, sizeof(state));
  ASSERT_EQ(RegSetValueExW(key.get(), L"SystemPowerPolicy", 0, REG_BINARY, record.data(),
                           static_cast<DWORD>(record.size())),
            ERROR_SUCCESS);
}

DWORD Field(const std::vector<BYTE>& record, DWORD offset) {
  DWORD value = 0;
  memcpy(&value, &record[offset], sizeof(value));
  return value;
}

void SetPolicy(SYSTEM_POWER_STATE minSleep, SYSTEM_POWER_STATE maxSleep) {
  ADMINISTRATOR_POWER_POLICY p{};
  ASSERT_EQ(CallNtPowerInformation(AdministratorPowerPolicy, nullptr, 0, &p, sizeof(p)), 0);
  p.MinSleep = minSleep;
  p.MaxSleep = maxSleep;
  ASSERT_EQ(CallNtPowerInformation(AdministratorPowerPolicy, &p, sizeof(p), nullptr, 0), 0);
}

TEST(Suspend, ANewNotebookKeepsWindowsSystemPowerPolicy) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  const std::vector<BYTE> record = ReadSystemPolicy();
  ASSERT_EQ(record.size(), 232u);
  EXPECT_EQ(Field(record, 0), 1u) << "revision";
  EXPECT_EQ(Field(record, kMinSleepOffset), static_cast<DWORD>(PowerSystemSleeping1));
  EXPECT_EQ(Field(record, kMaxSleepOffset), static_cast<DWORD>(PowerSystemSleeping3));
}

TEST(Suspend, SleepStateFollowsBothPoliciesAndTheFirmware) {
  // The system policy's fields: kFactory leaves them, kAbsent deletes the value.
  constexpr DWORD kFactory = 0xFFFFFFFF;
  constexpr DWORD kAbsent = 0;
  struct Case {
    const wchar_t* profile;
    DWORD systemMin, systemMax;
    SYSTEM_POWER_STATE minSleep, maxSleep;
    const wchar_t* state;  // nullptr: refused
    const wchar_t* allowed;
  };
  const Case cases[] = {
      {L"default", kFactory, kFactory, PowerSystemSleeping1, PowerSystemHibernate, L"S3", L"2-4"},
      // The suite's S1 policy, then its S3 restore that leaves byte 68 at S1.
      {L"default", PowerSystemSleeping1, kFactory, PowerSystemSleeping1, PowerSystemSleeping1, L"S1", L"2-2"},
      {L"default", PowerSystemSleeping1, kFactory, PowerSystemSleeping3, PowerSystemSleeping3, L"S3", L"4-4"},
      {L"no-s1", PowerSystemSleeping1, kFactory, PowerSystemSleeping1, PowerSystemSleeping1, nullptr, L"2-2"},
      // The system policy narrows what the administrator allows.
      {L"default", kFactory, PowerSystemSleeping1, PowerSystemSleeping1, PowerSystemHibernate, L"S1", L"2-2"},
      {L"default", PowerSystemSleeping3, kFactory, PowerSystemSleeping1, PowerSystemSleeping1, nullptr, L"4-2"},
      // Without the record the administrator policy alone decides.
      {L"default", kAbsent, kAbsent, PowerSystemSleeping1, PowerSystemHibernate, L"S3", L"2-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.profile) + L" system " + std::to_wstring(c.systemMin) + L"-" +
                 std::to_wstring(c.systemMax) + L" admin " + std::to_wstring(c.minSleep) + L"-" +
                 std::to_wstring(c.maxSleep));
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    if (c.systemMin != kFactory) WriteSystemPolicyField(kMinSleepOffset, c.systemMin);
    if (c.systemMax != kFactory && c.systemMax != kAbsent) WriteSystemPolicyField(kMaxSleepOffset, c.systemMax);
    SetPolicy(c.minSleep, c.maxSleep);
    sim::journal::Mark mark = sim::journal::CurrentMark();
    SetLastError(0);
    const BOOLEAN slept = SetSuspendState(FALSE, TRUE, TRUE);
    EXPECT_EQ(slept != FALSE, c.state != nullptr);
    if (!slept) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    }
    Entry request;
    ASSERT_TRUE(sim::journal::WaitFor(mark, [](const Entry& e) { return e.event == L"SetSuspendState"; }, 10000,
                                      &request));
    EXPECT_EQ(request.Get(L"allowed"), c.allowed);
    EXPECT_EQ(request.Get(L"state"), c.state ? c.state : L"");
    EXPECT_EQ(sim::ReadMachineString(L"PowerActions", L"LastSleepState", L"none"), c.state ? c.state : L"none");
  }
}

TEST(Suspend, SleepStateFollowsThePolicyAndTheFirmware) {
  struct Case {
    const wchar_t* profile;
    SYSTEM_POWER_STATE minSleep, maxSleep;
    bool hibernate;
    const wchar_t* state;  // nullptr: refused
  };
  const Case cases[] = {
      {L"default", PowerSystemSleeping1, PowerSystemSleeping1, false, L"S1"},
      {L"default", PowerSystemSleeping1, PowerSystemHibernate, false, L"S3"},
      {L"default", PowerSystemSleeping3, PowerSystemSleeping3, false, L"S3"},
      {L"no-s1", PowerSystemSleeping1, PowerSystemHibernate, false, L"S3"},
      {L"no-s1", PowerSystemSleeping1, PowerSystemSleeping1, false, nullptr},
      {L"default", PowerSystemSleeping1, PowerSystemSleeping1, true, L"S4"},
      {L"vista-german", PowerSystemSleeping1, PowerSystemHibernate, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.profile) + (c.hibernate ? L" hibernate" : L" sleep") + L" max " +
                 std::to_wstring(c.maxSleep));
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    SetPolicy(c.minSleep, c.maxSleep);
    // Held but not enabled is enough to sleep.
    sim_test::ProcessPrivilege disabled(SE_SHUTDOWN_NAME, false);
    ASSERT_TRUE(disabled.ok());
    sim::journal::Mark mark = sim::journal::CurrentMark();
    SetLastError(0);
    const BOOLEAN slept = SetSuspendState(c.hibernate, FALSE, FALSE);
    if (c.state == nullptr) {
      EXPECT_FALSE(slept);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
      EXPECT_TRUE(LifeEventsSince(mark).empty());
      EXPECT_EQ(sim::ReadMachineString(L"PowerActions", L"LastSleepState", L"none"), L"none");
      continue;
    }
    EXPECT_TRUE(slept);
    EXPECT_EQ(sim::ReadMachineString(L"PowerActions", L"LastSleepState", L"none"), c.state);
    EXPECT_EQ(LifeEventsSince(mark), (std::vector<std::wstring>{c.state, L"resume"}));
  }
}

TEST(Suspend, AWindowOfAnotherProcessSeesSuspendThenBothResumes) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  kd::UniqueHandle helper = sim_test::StartHelper(L"window");
  ASSERT_TRUE(helper);
  const DWORD helperId = GetProcessId(helper.get());
  Entry ready;
  ASSERT_TRUE(sim::journal::WaitFor(
      0, [helperId](const Entry& e) { return e.pid == helperId && e.event == L"ready"; }, 20000, &ready));

  sim::journal::Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(SetSuspendState(FALSE, FALSE, FALSE));
  const std::wstring lastEvent = std::to_wstring(PBT_APMRESUMESUSPEND);
  ASSERT_TRUE(sim::journal::WaitFor(
      mark, [&](const Entry& e) { return e.pid == helperId && e.Get(L"event") == lastEvent; }, 20000));

  std::vector<std::wstring> windowSaw;
  std::vector<std::wstring> machine;
  size_t windowSuspendAt = 0;
  size_t machineSleepAt = 0;
  bool allAnsweredSuspend = false;
  const std::vector<Entry> entries = sim::journal::ReadSince(mark);
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (e.pid == helperId) {
      if (e.Get(L"event") == std::to_wstring(PBT_APMSUSPEND)) windowSuspendAt = i;
      windowSaw.push_back(e.Get(L"event"));
    } else if (e.event == L"broadcast") {
      machine.push_back(e.Get(L"event"));
      if (e.Get(L"event") == L"PBT_APMSUSPEND") allAnsweredSuspend = e.Get(L"answered") == e.Get(L"windows");
    } else if (e.event == L"life") {
      if (e.Get(L"event") == L"S3") machineSleepAt = i;
      machine.push_back(e.Get(L"event"));
    }
  }
  EXPECT_EQ(windowSaw,
            (std::vector<std::wstring>{std::to_wstring(PBT_APMSUSPEND), std::to_wstring(PBT_APMRESUMEAUTOMATIC),
                                       std::to_wstring(PBT_APMRESUMESUSPEND)}));
  EXPECT_EQ(machine, (std::vector<std::wstring>{L"PBT_APMSUSPEND", L"S3", L"resume", L"PBT_APMRESUMEAUTOMATIC",
                                                L"PBT_APMRESUMESUSPEND"}));
  // Sent, not posted: when every window answered in time, the window had
  // the suspend before the machine went to sleep.
  if (allAnsweredSuspend) {
    EXPECT_LT(windowSuspendAt, machineSleepAt);
  }

  HWND helperWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(wcstoull(ready.Get(L"hwnd").c_str(), nullptr, 16)));
  ASSERT_TRUE(PostMessageW(helperWindow, WM_CLOSE, 0, 0));
  EXPECT_EQ(sim_test::WaitForExit(helper.get(), 20000), 0u);
}

// A window of the thread that asks for the sleep hears of it only when the
// thread takes messages again: a handler that waits for what the sleeping
// caller holds cannot run inside the call.
TEST(Suspend, TheCallersOwnWindowHearsAfterTheCall) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  static bool inCall = false;
  static std::vector<WPARAM> heard;
  static int heardInCall = 0;
  heard.clear();
  WNDCLASSW wc = {};
  wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_POWERBROADCAST) {
      heard.push_back(wParam);
      heardInCall += inCall ? 1 : 0;
      return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  };
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SuspendCallerWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"caller", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  inCall = true;
  const BOOLEAN slept = SetSuspendState(FALSE, FALSE, FALSE);
  inCall = false;
  EXPECT_TRUE(slept);
  MSG msg;
  while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(heardInCall, 0);
  EXPECT_EQ(heard, (std::vector<WPARAM>{PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND}));
  DestroyWindow(window);
}

TEST(Suspend, WithoutTheShutdownPrivilegeNothingHappens) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  sim::journal::Mark mark = sim::journal::CurrentMark();
  {
    sim_test::ImpersonationWithout noShutdown(SE_SHUTDOWN_NAME);
    ASSERT_TRUE(noShutdown.ok());
    SetLastError(0);
    EXPECT_FALSE(SetSuspendState(FALSE, FALSE, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
  }
  std::vector<Entry> entries;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"power") entries.push_back(e);
  }
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].event, L"SetSuspendState");
  EXPECT_EQ(entries[0].Get(L"result"), L"privilege");
}

}  // namespace
