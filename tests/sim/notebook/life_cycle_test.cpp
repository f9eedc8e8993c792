// notebook.exe driving the machine's events: hot keys to the agent's
// window, mains and battery, sleep, restart.
#include <windows.h>
#include <powrprof.h>

#include <gtest/gtest.h>

#include <vector>

#include "com_ptr.h"
#include "firmware.h"
#include "ikgfnex.h"
#include "journal.h"
#include "machine_profile.h"
#include "outside_support.h"
#include "power_guids.h"
#include "process_helpers.h"
#include "token_scope.h"
#include "unique_handle.h"

namespace {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Received> g_received;
DWORD g_powerSource = 0xFFFFFFFF;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_POWERBROADCAST && wParam == PBT_POWERSETTINGCHANGE) {
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
    if (setting->PowerSetting == kd::power::kNotifyPowerSource && setting->DataLength == sizeof(DWORD)) {
      g_powerSource = *reinterpret_cast<const DWORD*>(setting->Data);
    }
    return TRUE;
  }
  if (message == WM_COMMAND || message == WM_POWERBROADCAST || message >= 0xC000) {
    g_received.push_back({message, wParam, lParam});
    return message == WM_POWERBROADCAST ? TRUE : 0;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// A window of this thread standing in for the agent's.
class AgentStandIn {
 public:
  AgentStandIn() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &RecordingProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CELLWARDEN";
    ::RegisterClassExW(&wc);
    m_hwnd.reset(::CreateWindowExW(0, L"CELLWARDEN", L"Cellwarden", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                   wc.hInstance, nullptr));
    g_received.clear();
  }
  HWND hwnd() const { return m_hwnd.get(); }

 private:
  kd::UniqueHwnd m_hwnd;
};

bool Got(UINT message, WPARAM wParam) {
  for (const Received& r : g_received) {
    if (r.message == message && r.wParam == wParam) return true;
  }
  return false;
}

TEST(NotebookEvents, HotKeysReachTheAgentWindow) {
  ASSERT_TRUE(sim::ResetMachine(L"default"));
  EXPECT_EQ(outside::Notebook(L"key mode").exitCode, 1u);  // no agent yet
  AgentStandIn agent;
  ASSERT_NE(agent.hwnd(), nullptr);
  const UINT hotkey = ::RegisterWindowMessageW(L"ACPI Notification through KRVHotkey from BIOS");
  const struct {
    const wchar_t* arguments;
    UINT message;
    WPARAM wParam;
  } cases[] = {{L"key mode", WM_COMMAND, 92},       {L"key boost", hotkey, 112}, {L"key graphics", hotkey, 180},
               {L"hdmi plug", hotkey, 202},         {L"hdmi unplug", hotkey, 203}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.arguments, c.arguments + ::lstrlenW(c.arguments)));
    g_received.clear();
    ASSERT_EQ(outside::Notebook(c.arguments).exitCode, 0u);
    EXPECT_TRUE(outside::PumpUntil([&] { return Got(c.message, c.wParam); }, 10000));
  }
  EXPECT_EQ(outside::Notebook(L"key turbo").exitCode, 2u);
}

size_t Count(UINT message, WPARAM wParam) {
  size_t n = 0;
  for (const Received& r : g_received) n += r.message == message && r.wParam == wParam ? 1 : 0;
  return n;
}

TEST(NotebookEvents, AKeyPressedSeveralTimesArrivesEachTime) {
  ASSERT_TRUE(sim::ResetMachine(L"default"));
  AgentStandIn agent;
  ASSERT_NE(agent.hwnd(), nullptr);
  const UINT hotkey = ::RegisterWindowMessageW(L"ACPI Notification through KRVHotkey from BIOS");
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  ASSERT_EQ(outside::Notebook(L"key mode --times 7 --interval 20").exitCode, 0u);
  EXPECT_TRUE(outside::PumpUntil([] { return Count(WM_COMMAND, 92) == 7; }, 10000)) << Count(WM_COMMAND, 92);
  ASSERT_EQ(outside::Notebook(L"hdmi plug --times 3").exitCode, 0u);
  EXPECT_TRUE(outside::PumpUntil([&] { return Count(hotkey, 202) == 3; }, 10000)) << Count(hotkey, 202);
  // Each press is the service's own post, journalled.
  size_t posts = 0;
  for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) {
    posts += e.component == L"hotkey" && e.Get(L"result") == L"posted" ? 1 : 0;
  }
  EXPECT_EQ(posts, 10u);
  for (const wchar_t* wrong : {L"key mode --times 0", L"key mode --times", L"key mode --interval -5",
                               L"key mode --times 3 --speed 2", L"hdmi plug --times x"}) {
    EXPECT_EQ(outside::Notebook(wrong).exitCode, 2u);
  }
  EXPECT_EQ(Count(WM_COMMAND, 92), 7u);
}

TEST(NotebookEvents, MainsAndBatteryReachRegisteredWindows) {
  ASSERT_TRUE(sim::ResetMachine(L"default"));
  AgentStandIn window;
  g_powerSource = 0xFFFFFFFF;
  HPOWERNOTIFY registration =
      ::RegisterPowerSettingNotification(window.hwnd(), &kd::power::kNotifyPowerSource, DEVICE_NOTIFY_WINDOW_HANDLE);
  ASSERT_NE(registration, nullptr);
  EXPECT_TRUE(outside::PumpUntil([] { return g_powerSource == 0; }, 10000));

  ASSERT_EQ(outside::Notebook(L"mains unplug").exitCode, 0u);
  EXPECT_TRUE(outside::PumpUntil([] { return g_powerSource == 1; }, 10000));
  ASSERT_EQ(outside::Notebook(L"battery 35").exitCode, 0u);
  SYSTEM_POWER_STATUS status{};
  ASSERT_TRUE(::GetSystemPowerStatus(&status));
  EXPECT_EQ(status.ACLineStatus, 0);
  EXPECT_EQ(status.BatteryLifePercent, 35);
  // On battery the battery cannot come out; a percentage beyond full is refused.
  EXPECT_EQ(outside::Notebook(L"battery remove").exitCode, 1u);
  EXPECT_EQ(outside::Notebook(L"battery 101").exitCode, 2u);
  ASSERT_EQ(outside::Notebook(L"mains plug").exitCode, 0u);
  EXPECT_TRUE(outside::PumpUntil([] { return g_powerSource == 0; }, 10000));
  ::UnregisterPowerSettingNotification(registration);
}

TEST(NotebookEvents, SleepIsSeenAsSuspendAndResumeInTheStatePolicyAllows) {
  const struct {
    bool s1Policy;
    const char* entered;
  } cases[] = {{false, "S3"}, {true, "S1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entered);
    ASSERT_TRUE(sim::ResetMachine(L"default"));
    if (c.s1Policy) {
      // The suite's S1 policy: lowest and highest sleep state S1.
      ASSERT_TRUE(sim::WriteMachineDword(L"AdminPowerPolicy", L"MaxSleep", PowerSystemSleeping1));
    }
    AgentStandIn window;
    outside::Run run = outside::Notebook(L"sleep");
    ASSERT_EQ(run.exitCode, 0u) << run.out;
    EXPECT_NE(run.out.find(std::string("slept in ") + c.entered), std::string::npos) << run.out;
    outside::PumpUntil([] { return Got(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND); }, 10000);
    ASSERT_GE(g_received.size(), 2u);
    EXPECT_EQ(g_received.front().wParam, static_cast<WPARAM>(PBT_APMSUSPEND));
    EXPECT_TRUE(Got(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC));
    EXPECT_TRUE(Got(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND));
  }
}

// The firmware takes an OC step 1 that waits for a restart.
void SetStepPendingUntilRestart() {
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_OC_TYPE, sim::firmware::kTypeRestart));
  kd::ComApartment com;
  kd::ComPtr<IKGFNEX> service;
  ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_KGFNEX, nullptr, kKgfnexClassContext, IID_IKGFNEX,
                                              reinterpret_cast<void**>(service.GetAddressOf())));
  BYTE buffer[kKgfnexBufferSize] = {0x41, 0, 4, 0, 0x00, 0x10, 0, 0, sim::firmware::kStepOc1};
  DWORD status = 0xDEAD;
  ASSERT_HRESULT_SUCCEEDED(service->GenericFunction(buffer, &status));
  ASSERT_EQ(status, 0u);
  ASSERT_EQ(sim::firmware::ReadState().pendingStep, static_cast<DWORD>(sim::firmware::kStepOc1));
}

// What the agent does at a session end: the scheme of the next start is
// written straight into the power manager's value, acting as the system.
void RecordPowerSaverForNextStart() {
  sim_test::SystemImpersonation system;
  ASSERT_TRUE(system.ok());
  kd::UniqueHkey key;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes", 0,
                            KEY_SET_VALUE, key.put()),
            ERROR_SUCCESS);
  const wchar_t text[] = L"a1841308-3541-4fab-bc81-f71556f20b4a";
  ASSERT_EQ(::RegSetValueExW(key.get(), L"ActivePowerScheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof(text)),
            ERROR_SUCCESS);
}

TEST(NotebookEvents, RestartEndsTheSessionAppliesThePendingStepAndTheRecordedScheme) {
  ASSERT_TRUE(sim::ResetMachine(L"default"));
  SetStepPendingUntilRestart();
  RecordPowerSaverForNextStart();
  testsupport::ChildProcess program;
  ASSERT_TRUE(program.Start(outside::BuildPath(L"sim\\notebook\\RAROVE2.exe"), L""));
  ASSERT_NE(testsupport::WaitForWindow(L"CNewOsd", L"RAROVE2", 15000), nullptr);
  // Recorded for the next start, not running yet.
  const std::string before = outside::Notebook(L"state").out;
  EXPECT_NE(before.find("power scheme   381b4222-f694-41f0-9685-ff5bb260df2e (Balanced)\n"
                        "  next boot    a1841308-3541-4fab-bc81-f71556f20b4a (Power saver)\n"),
            std::string::npos)
      << before;

  const sim::journal::Mark mark = sim::journal::CurrentMark();
  outside::Run run = outside::Notebook(L"restart");
  ASSERT_EQ(run.exitCode, 0u) << run.out;

  // The program was asked, told, then ended; this test, which pressed
  // restart, goes on.
  DWORD exitCode = 0;
  EXPECT_TRUE(program.WaitExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0x40010004u) << "ended by the system, not finished";
  const auto entries = sim::journal::ReadSince(mark);
  auto indexOf = [&](const wchar_t* component, const wchar_t* event, const wchar_t* key, const wchar_t* value) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].component == component && entries[i].event == event && entries[i].Get(key) == value) return i;
    }
    return entries.size();
  };
  const size_t query = indexOf(L"osd", L"query-end-session", L"ending", L"0");
  const size_t end = indexOf(L"osd", L"end-session", L"ending", L"1");
  const size_t restart = indexOf(L"machine", L"life", L"event", L"restart");
  const size_t boot = indexOf(L"machine", L"boot-scheme", L"recorded", L"1");
  const size_t logon = indexOf(L"machine", L"life", L"event", L"logon");
  ASSERT_LT(logon, entries.size());
  EXPECT_LT(query, end);
  EXPECT_LT(end, restart);
  EXPECT_LT(restart, boot);
  EXPECT_LT(boot, logon);
  EXPECT_EQ(entries[boot].Get(L"scheme"), L"a1841308-3541-4fab-bc81-f71556f20b4a");

  const sim::firmware::State fw = sim::firmware::ReadState();
  EXPECT_EQ(fw.step, static_cast<DWORD>(sim::firmware::kStepOc1));
  EXPECT_EQ(fw.pendingStep, 0u);
  GUID* active = nullptr;
  ASSERT_EQ(::PowerGetActiveScheme(nullptr, &active), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(*active == kd::power::kSchemePowerSaver);
  ::LocalFree(active);
}

}  // namespace
