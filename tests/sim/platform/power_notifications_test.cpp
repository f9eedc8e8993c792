// Power-setting notifications: registered windows of this and other
// processes hear of changes of the power source, the battery, the active
// scheme and its values, as Windows tells them.
#include <gtest/gtest.h>
#include <windows.h>
#include <powrprof.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "journal.h"
#include "machine_profile.h"
#include "power_events.h"
#include "power_guids.h"
#include "power_store.h"
#include "unique_handle.h"

namespace {

using namespace kd::power;

struct Received {
  GUID setting;
  std::vector<BYTE> data;
  DWORD Dword() const {
    DWORD v = 0;
    if (data.size() == sizeof(v)) ::memcpy(&v, data.data(), sizeof(v));
    return v;
  }
  GUID Guid() const {
    GUID g{};
    if (data.size() == sizeof(g)) ::memcpy(&g, data.data(), sizeof(g));
    return g;
  }
};

std::vector<Received> g_received;
DWORD g_receivedOnThread = 0;

LRESULT CALLBACK RecipientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_POWERBROADCAST && wParam == PBT_POWERSETTINGCHANGE) {
    const auto* record = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
    g_received.push_back({record->PowerSetting, std::vector<BYTE>(record->Data, record->Data + record->DataLength)});
    g_receivedOnThread = ::GetCurrentThreadId();
    return TRUE;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 10000) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    if (done()) return true;
    if (::GetTickCount() - start > timeoutMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

class PowerNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecipientProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PowerRecipient";
    ::RegisterClassW(&wc);
    m_window.reset(::CreateWindowExW(0, L"PowerRecipient", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                     wc.hInstance, nullptr));
    ASSERT_TRUE(m_window);
    g_received.clear();
  }

  void TearDown() override {
    for (HPOWERNOTIFY h : m_handles) ::UnregisterPowerSettingNotification(h);
  }

  HPOWERNOTIFY Register(const GUID& setting) {
    HPOWERNOTIFY h = ::RegisterPowerSettingNotification(m_window.get(), &setting, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (h) m_handles.push_back(h);
    return h;
  }

  // Everything posted to this thread's relay before now has been delivered
  // once a fresh registration's first value has arrived (posts are FIFO).
  void Sync() {
    const size_t before = g_received.size();
    HPOWERNOTIFY h =
        ::RegisterPowerSettingNotification(m_window.get(), &kNotifyPowerSource, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(Pump([&] {
      for (size_t i = before; i < g_received.size(); ++i) {
        if (IsEqualGUID(g_received[i].setting, kNotifyPowerSource)) return true;
      }
      return false;
    }));
    ::UnregisterPowerSettingNotification(h);
    // Drop the sync registration's own value.
    for (size_t i = g_received.size(); i-- > before;) {
      if (IsEqualGUID(g_received[i].setting, kNotifyPowerSource)) {
        g_received.erase(g_received.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }

  std::vector<Received> Take() {
    Sync();
    std::vector<Received> out;
    out.swap(g_received);
    return out;
  }

  kd::UniqueHwnd m_window;
  std::vector<HPOWERNOTIFY> m_handles;
};

std::wstring Describe(const std::vector<Received>& list) {
  std::wstring out;
  for (const Received& r : list) {
    out += sim::power::KeyName(r.setting) + L"=" +
           (r.data.size() == sizeof(GUID) ? sim::power::KeyName(r.Guid()) : std::to_wstring(r.Dword())) + L" ";
  }
  return out;
}

struct Expected {
  GUID setting;
  DWORD value;
};

void ExpectExactly(const std::vector<Received>& got, const std::vector<Expected>& expected, const char* step) {
  EXPECT_EQ(got.size(), expected.size()) << step << ": " << std::string(Describe(got).begin(), Describe(got).end());
  for (const Expected& e : expected) {
    bool found = false;
    for (const Received& r : got) found = found || (IsEqualGUID(r.setting, e.setting) && r.Dword() == e.value);
    EXPECT_TRUE(found) << step << ": setting " << std::hex << e.setting.Data1 << " value " << std::dec << e.value;
  }
}

TEST_F(PowerNotificationsTest, CurrentValuesArriveRightAfterRegistrationOnTheWindowsThread) {
  ASSERT_NE(Register(kNotifyPowerSource), nullptr);
  ASSERT_NE(Register(kNotifyBatteryPercentage), nullptr);
  ASSERT_NE(Register(kNotifyDisplayBrightness), nullptr);
  ASSERT_NE(Register(kNotifySchemePersonality), nullptr);
  std::vector<Received> got = Take();
  ASSERT_EQ(got.size(), 4u) << std::string(Describe(got).begin(), Describe(got).end());
  EXPECT_TRUE(IsEqualGUID(got[0].setting, kNotifyPowerSource));
  EXPECT_EQ(got[0].Dword(), 0u);  // PoAc
  EXPECT_EQ(got[1].Dword(), 100u);
  EXPECT_EQ(got[2].Dword(), 100u);
  ASSERT_EQ(got[3].data.size(), sizeof(GUID));
  EXPECT_TRUE(IsEqualGUID(got[3].Guid(), kSchemeBalanced));
  EXPECT_EQ(g_receivedOnThread, ::GetCurrentThreadId());
}

TEST_F(PowerNotificationsTest, ChangesReachTheWindowAsWindowsReportsThem) {
  ASSERT_NE(Register(kNotifyPowerSource), nullptr);
  ASSERT_NE(Register(kNotifyBatteryPercentage), nullptr);
  ASSERT_NE(Register(kNotifyDisplayBrightness), nullptr);
  ASSERT_NE(Register(kSettingDisplayOffTime), nullptr);
  ASSERT_NE(Register(kNotifySchemePersonality), nullptr);
  Take();

  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<Expected> expected;
  };
  const GUID saver = kSchemePowerSaver;
  const GUID high = kSchemeHighPerformance;
  const Step steps[] = {
      {"unplug mains at 60 percent",
       [] {
         sim::SetPowerSource({false, true, 60});
       },
       {{kNotifyPowerSource, 1},
        {kNotifyBatteryPercentage, 60},
        {kNotifyDisplayBrightness, 40},
        {kSettingDisplayOffTime, 300}}},
      {"battery drains",
       [] {
         sim::SetPowerSource({false, true, 59});
       },
       {{kNotifyBatteryPercentage, 59}}},
      {"same state again",
       [] {
         sim::SetPowerSource({false, true, 59});
       },
       {}},
      {"brightness keys", [] { sim::SetDisplayBrightness(25); }, {{kNotifyDisplayBrightness, 25}}},
      // High performance: brightness 75 and display off 600 on battery.
      {"activate High performance",
       [&] { PowerSetActiveScheme(nullptr, &high); },
       {{kNotifyDisplayBrightness, 75}, {kSettingDisplayOffTime, 600}, {kNotifySchemePersonality, 0}}},
      {"write into the active scheme: not applied yet",
       [&] { PowerWriteDCValueIndex(nullptr, &high, &kSubgroupDisplay, &kSettingDisplayOffTime, 900); },
       {}},
      {"activate again: the battery value applies, the mains value waits",
       [&] {
         PowerWriteACValueIndex(nullptr, &high, &kSubgroupDisplay, &kSettingDisplayOffTime, 60);
         PowerSetActiveScheme(nullptr, &high);
       },
       {{kSettingDisplayOffTime, 900}}},
      {"activate Power saver",
       [&] { PowerSetActiveScheme(nullptr, &saver); },
       {{kNotifyDisplayBrightness, 40}, {kSettingDisplayOffTime, 120}, {kNotifySchemePersonality, 0}}},
      {"plug mains in",
       [] {
         sim::SetPowerSource({true, true, 59});
       },
       {{kNotifyPowerSource, 0}, {kSettingDisplayOffTime, 300}}},
  };
  for (const Step& s : steps) {
    s.change();
    std::vector<Received> got = Take();
    // The personality is the active base scheme's GUID; the table lists it as 0.
    for (Received& r : got) {
      if (!IsEqualGUID(r.setting, kNotifySchemePersonality)) continue;
      GUID* active = nullptr;
      ASSERT_EQ(PowerGetActiveScheme(nullptr, &active), 0u);
      EXPECT_TRUE(IsEqualGUID(r.Guid(), *active)) << s.what;
      ::LocalFree(active);
      r.data.assign(sizeof(DWORD), 0);
    }
    ExpectExactly(got, s.expected, s.what);
  }
}

TEST_F(PowerNotificationsTest, ASchemeOfTheSamePersonalityChangesOnlyTheActiveScheme) {
  constexpr GUID kActiveScheme = {0x31F9F286, 0x5084, 0x42FE, {0xB7, 0x20, 0x2B, 0x02, 0x64, 0x99, 0x37, 0x63}};
  GUID mode = kSchemeMode2;
  GUID* destination = &mode;
  ASSERT_EQ(PowerDuplicateScheme(nullptr, &kSchemeBalanced, &destination), 0u);
  ASSERT_NE(Register(kNotifySchemePersonality), nullptr);
  ASSERT_NE(Register(kActiveScheme), nullptr);
  Take();
  ASSERT_EQ(PowerSetActiveScheme(nullptr, &kSchemeMode2), 0u);
  std::vector<Received> got = Take();
  ASSERT_EQ(got.size(), 1u) << std::string(Describe(got).begin(), Describe(got).end());
  EXPECT_TRUE(IsEqualGUID(got[0].setting, kActiveScheme));
  EXPECT_TRUE(IsEqualGUID(got[0].Guid(), kSchemeMode2));
}

TEST_F(PowerNotificationsTest, UnregisteredWindowsGetNothing) {
  HPOWERNOTIFY h = Register(kNotifyPowerSource);
  ASSERT_NE(h, nullptr);
  Take();
  ASSERT_TRUE(::UnregisterPowerSettingNotification(h));
  m_handles.clear();
  sim::SetPowerSource({false, true, 50});
  EXPECT_TRUE(Take().empty());
  ::SetLastError(0);
  EXPECT_FALSE(::UnregisterPowerSettingNotification(h));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(PowerNotificationsTest, RegistrationErrors) {
  struct Case {
    const char* what;
    HANDLE recipient;
    const GUID* setting;
    DWORD flags;
    DWORD error;
  };
  const Case cases[] = {
      {"no setting", m_window.get(), nullptr, DEVICE_NOTIFY_WINDOW_HANDLE, ERROR_INVALID_PARAMETER},
      {"not a window", reinterpret_cast<HANDLE>(0x1234), &kNotifyPowerSource, DEVICE_NOTIFY_WINDOW_HANDLE,
       ERROR_INVALID_WINDOW_HANDLE},
      {"service recipient", m_window.get(), &kNotifyPowerSource, DEVICE_NOTIFY_SERVICE_HANDLE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    ::SetLastError(0);
    EXPECT_EQ(::RegisterPowerSettingNotification(c.recipient, c.setting, c.flags), nullptr) << c.what;
    EXPECT_EQ(::GetLastError(), c.error) << c.what;
  }
}

// A listener process; ends when its event is set (or it is killed).
class Listener {
 public:
  Listener(const std::wstring& quitName, const std::vector<GUID>& settings)
      : m_quit(::CreateEventW(nullptr, TRUE, FALSE, quitName.c_str())) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self);
    dir.resize(dir.find_last_of(L'\\') + 1);
    std::wstring cmd = L"\"" + dir + L"power_listener.exe\" " + quitName;
    for (const GUID& g : settings) cmd += L" " + sim::power::KeyName(g);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      m_process.reset(pi.hProcess);
      kd::UniqueHandle thread(pi.hThread);
      m_pid = pi.dwProcessId;
    }
  }
  ~Listener() {
    if (m_quit) ::SetEvent(m_quit.get());
    if (m_process) ::WaitForSingleObject(m_process.get(), 10000);
  }
  DWORD pid() const { return m_pid; }
  void Kill() {
    ::TerminateProcess(m_process.get(), 9);
    ::WaitForSingleObject(m_process.get(), 10000);
  }

 private:
  kd::UniqueHandle m_quit;
  kd::UniqueHandle m_process;
  DWORD m_pid = 0;
};

bool WaitReceived(sim::journal::Mark mark, DWORD pid, const GUID& setting, const std::wstring& value) {
  return sim::journal::WaitFor(
      mark,
      [&](const sim::journal::Entry& e) {
        return e.pid == pid && e.event == L"received" && e.Get(L"setting") == sim::power::KeyName(setting) &&
               e.Get(L"value") == value;
      },
      20000);
}

TEST_F(PowerNotificationsTest, FanOutToOtherProcessesSkippingDeadOnes) {
  sim::journal::Mark mark = sim::journal::CurrentMark();
  Listener first(L"PowerListenerQuit1", {kNotifySchemePersonality, kNotifyPowerSource});
  Listener second(L"PowerListenerQuit2", {kNotifySchemePersonality, kNotifyPowerSource});
  ASSERT_NE(first.pid(), 0u);
  ASSERT_NE(second.pid(), 0u);
  const std::wstring balanced = sim::power::KeyName(kSchemeBalanced);
  ASSERT_TRUE(WaitReceived(mark, first.pid(), kNotifySchemePersonality, balanced));
  ASSERT_TRUE(WaitReceived(mark, second.pid(), kNotifySchemePersonality, balanced));
  ASSERT_TRUE(WaitReceived(mark, second.pid(), kNotifyPowerSource, L"0"));

  mark = sim::journal::CurrentMark();
  ASSERT_EQ(PowerSetActiveScheme(nullptr, &kSchemePowerSaver), 0u);
  const std::wstring saver = sim::power::KeyName(kSchemePowerSaver);
  EXPECT_TRUE(WaitReceived(mark, first.pid(), kNotifySchemePersonality, saver));
  EXPECT_TRUE(WaitReceived(mark, second.pid(), kNotifySchemePersonality, saver));

  first.Kill();
  mark = sim::journal::CurrentMark();
  ASSERT_TRUE(sim::SetPowerSource({false, true, 80}));
  EXPECT_TRUE(WaitReceived(mark, second.pid(), kNotifyPowerSource, L"1"));
  std::vector<sim::journal::Entry> entries = sim::journal::ReadSince(mark);
  int stale = 0;
  for (const sim::journal::Entry& e : entries) {
    if (e.event == L"stale" && e.Get(L"registration").find(std::to_wstring(first.pid()) + L".") == 0) ++stale;
    EXPECT_FALSE(e.event == L"post" && e.Get(L"to").find(std::to_wstring(first.pid()) + L".") == 0);
  }
  EXPECT_EQ(stale, 2);
}

// Not a check: what a call and a notification cost under Wine here.
TEST_F(PowerNotificationsTest, CostOfACallAndOfANotification) {
  using Clock = std::chrono::steady_clock;
  constexpr int kCalls = 200;
  DWORD index = 0;
  auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i) {
    ASSERT_EQ(PowerReadACValueIndex(nullptr, &kSchemeBalanced, &kSubgroupDisplay, &kSettingDisplayOffTime, &index), 0u);
  }
  const double callMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kCalls;

  ASSERT_NE(Register(kNotifyDisplayBrightness), nullptr);
  Take();
  constexpr int kChanges = 30;
  start = Clock::now();
  for (int i = 0; i < kChanges; ++i) {
    const DWORD percent = 50 + static_cast<DWORD>(i % 2);
    ASSERT_TRUE(sim::SetDisplayBrightness(percent));
    ASSERT_TRUE(Pump([&] { return !g_received.empty() && g_received.back().Dword() == percent; }));
  }
  const double notifyMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kChanges;
  std::printf("[ cost     ] PowerReadACValueIndex %.2f ms per call; brightness change to delivery %.2f ms\n", callMs,
              notifyMs);
  RecordProperty("call_ms", std::to_string(callMs));
  RecordProperty("notification_ms", std::to_string(notifyMs));
}

}  // namespace
