// Mode applications of the running agent, seen where the user and the
// hardware see them: firmware requests, the active scheme, the notification
// area, device switching and the INI file.
#include <gtest/gtest.h>
#include <windows.h>

#include <powrprof.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "agent_fixture.h"
#include "command_protocol.h"
#include "config_file.h"
#include "debug_journal.h"
#include "guid_text.h"
#include "journal.h"
#include "machine_profile.h"
#include "mode_table.h"
#include "notify_icons.h"
#include "object_names.h"
#include "power_events.h"
#include "power_guids.h"
#include "process_helpers.h"
#include "registry_values.h"

namespace {

using agenttest::kGenerous;
using agenttest::WaitForIni;
using sim::journal::Entry;
using sim::journal::Mark;

constexpr UINT kBalloonIconId = 107;

// Arguments of the driver requests for one firmware method since mark.
std::vector<std::wstring> FirmwareArgs(Mark mark, const wchar_t* method) {
  std::vector<std::wstring> args;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"krvacpi" && e.event == L"request" && e.Get(L"method") == method) args.push_back(e.Get(L"arg"));
  }
  return args;
}

// Step indexes the generic-function service was asked to set since mark
// (1 normal, 2 and 3 overclock, 4 and 5 downclock, 6 automatic).
std::vector<int> StepWrites(Mark mark) {
  std::vector<int> writes;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"kgfnex" && e.event == L"request" && e.Get(L"sub") == L"4") {
      writes.push_back(std::stoi(e.Get(L"arg")));
    }
  }
  return writes;
}

bool IsFirmwareRequest(const Entry& e, const wchar_t* method, const wchar_t* arg) {
  return e.component == L"krvacpi" && e.event == L"request" && e.Get(L"method") == method && e.Get(L"arg") == arg;
}

bool IsStepWrite(const Entry& e, int index) {
  return e.component == L"kgfnex" && e.event == L"request" && e.Get(L"sub") == L"4" &&
         e.Get(L"arg") == std::to_wstring(index);
}

std::wstring GuidName(const GUID& guid) { return kd::GuidToBareString(guid); }

// The powrprof calls one process made since mark, of one function.
std::vector<Entry> PowerCalls(Mark mark, DWORD pid, const wchar_t* function) {
  std::vector<Entry> calls;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.pid == pid && e.component == L"powrprof" && e.event == function) calls.push_back(e);
  }
  return calls;
}

// Lines of the delayed-overclock object that ask for a step.
std::vector<std::wstring> StepDebugLines(sim::debug_journal::Mark mark) {
  std::vector<std::wstring> lines;
  for (const sim::debug_journal::Line& l : sim::debug_journal::ReadSince(mark)) {
    if (l.text.rfind(L"DelayOverclock: set ", 0) == 0) lines.push_back(l.text);
  }
  return lines;
}

std::wstring FriendlyName(const GUID& scheme) {
  wchar_t name[128] = L"";
  DWORD size = sizeof(name);
  if (PowerReadFriendlyName(nullptr, &scheme, nullptr, nullptr, reinterpret_cast<UCHAR*>(name), &size) !=
      ERROR_SUCCESS) {
    return L"absent";
  }
  return name;
}

GUID ActiveScheme() {
  GUID* active = nullptr;
  GUID result = {};
  if (PowerGetActiveScheme(nullptr, &active) == ERROR_SUCCESS && active) {
    result = *active;
    LocalFree(active);
  }
  return result;
}

class ModeApplicationTest : public agenttest::RunningAgentTest {
 protected:
  void SetUp() override {
    RunningAgentTest::SetUp();
    kd::reg::DeleteValue(kd::reg::kBootDelay);
  }
  void TearDown() override {
    RunningAgentTest::TearDown();
    kd::reg::DeleteValue(kd::reg::kBootDelay);
  }

  void Ini(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    kd::config::WriteStringTo(m_localConfig, section, key, value);
  }
  std::wstring ReadIni(const wchar_t* section, const wchar_t* key) {
    return kd::config::ReadStringFrom(m_localConfig, section, key, L"absent");
  }

  // What an earlier run of the agent left: a provisioned INI and the mode
  // schemes, made as provisioning makes them.
  void Provisioned() { Ini(L"Q5N", L"INIT", L"1"); }
  static bool MakeScheme(int mode) {
    const kd::modes::ModeInfo* info = kd::modes::FindMode(mode);
    GUID target = info->scheme;
    GUID* created = &target;
    const DWORD rc = PowerDuplicateScheme(nullptr, &info->baseScheme, &created);
    if (created != &target) LocalFree(created);
    return rc == ERROR_SUCCESS;
  }
  static bool MakeAllSchemes() {
    for (int mode = 1; mode <= kd::modes::kModeCount; ++mode) {
      if (!MakeScheme(mode)) return false;
    }
    return true;
  }
  static bool Activate(int mode) {
    return PowerSetActiveScheme(nullptr, &kd::modes::FindMode(mode)->scheme) == ERROR_SUCCESS;
  }

  // Starts the agent and waits until it has also handled the power source
  // Windows tells every new registration, so nothing of start-up mixes with
  // what a test does next.
  bool Start() {
    const Mark mark = sim::journal::CurrentMark();
    m_window = StartAgent();
    if (m_window == nullptr) return false;
    const std::wstring powerSource = GuidName(kd::power::kNotifyPowerSource);
    const DWORD pid = m_agent.id();
    return sim::journal::WaitFor(
               mark,
               [&](const Entry& e) {
                 return e.pid == pid && e.component == L"powernotify" && e.event == L"deliver" &&
                        e.Get(L"setting") == powerSource;
               },
               kGenerous) &&
           AgentIdle();
  }
  // The settings program's request: returns once the agent has handled it.
  bool RequestMode(int mode) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(m_window, WM_COMMAND, kd::protocol::ApplyModeParam(mode), 0, SMTO_NORMAL, kGenerous,
                               &result) != 0;
  }
  // Returns once the agent's window thread has finished what it was doing.
  bool AgentIdle() {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(m_window, WM_NULL, 0, 0, SMTO_NORMAL, kGenerous, &result) != 0;
  }

  HWND m_window = nullptr;
};

TEST_F(ModeApplicationTest, ProcessorLimitFollowsTheLevelKeyOfTheBatteryState) {
  ASSERT_TRUE(sim::SetPowerSource({false, true, 60}));
  ASSERT_TRUE(MakeAllSchemes());
  Provisioned();
  ASSERT_TRUE(Start());
  // Levels of QUIETOFFICE on battery; the index picks one.
  Ini(L"QUIETOFFICE", L"DCCPU0", L"6");
  Ini(L"QUIETOFFICE", L"DCCPU1", L"5");
  Ini(L"QUIETOFFICE", L"DCCPU2", L"0");
  Ini(L"QUIETOFFICE", L"DCCPU3", L"7");
  struct Case {
    const wchar_t* index;  // QUIETOFFICE "DCCPU"
    DWORD asob;            // the firmware's battery state answer
    DWORD limitError;      // the firmware's answer to a limit
    std::vector<std::wstring> limits;
    const wchar_t* stored;  // [Q5N] "PSTC" afterwards
  };
  const Case cases[] = {
      {L"1", 0, 0, {L"0x5"}, L"absent"},
      {L"1", 50, 0, {L"0x7"}, L"absent"},  // the battery asks for the lowest level
      {L"7", 0, 0, {}, L"absent"},         // no such level
      {L"7", 50, 0, {L"0x7"}, L"absent"},
      {L"2", 0, 0, {}, L"absent"},  // a level of 0 is no limit
      {L"1", 0, 0x1F, {L"0x5"}, L"err:0x1f"},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.index, c.index + wcslen(c.index)) + " asob " + std::to_string(c.asob);
    Ini(L"QUIETOFFICE", L"DCCPU", c.index);
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"AsobResult", c.asob));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"PstcLimitError", c.limitError));
    const Mark mark = sim::journal::CurrentMark();
    ASSERT_TRUE(RequestMode(kd::modes::kModeQuietOffice)) << label;
    EXPECT_EQ(FirmwareArgs(mark, L"SPGS"), std::vector<std::wstring>{L"0x5"}) << label;
    EXPECT_EQ(FirmwareArgs(mark, L"ASOB").size(), 1u) << label;
    EXPECT_EQ(FirmwareArgs(mark, L"PSTC"), c.limits) << label;
    EXPECT_EQ(ReadIni(L"Q5N", L"PSTC"), c.stored) << label;
  }
}

TEST_F(ModeApplicationTest, StartUpApplicationSetsTheStepAtOnceOrAfterTheBootDelay) {
  struct Case {
    bool bootDelay;
    const wchar_t* startUpLine;  // what the start-up application asked of the delayed overclock
  };
  // A boot delay far longer than any run: the scheduled step never fires
  // while the test watches.
  const Case cases[] = {
      {false, L"DelayOverclock: set auto now"},
      {true, L"DelayOverclock: set auto delay 600000"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    DeleteFileW(m_localConfig.c_str());
    // Steps that change at once, and the automatic step the mode asks for.
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"OcType", 0));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"DcType", 0));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"Capabilities", 0x7C));
    if (c.bootDelay) {
      ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kBootDelay, 600));
    } else {
      kd::reg::DeleteValue(kd::reg::kBootDelay);
    }
    ASSERT_TRUE(MakeScheme(kd::modes::kModeEntertainment));
    ASSERT_TRUE(Activate(kd::modes::kModeEntertainment));
    Provisioned();
    Ini(L"Q5N", L"AUTOCLOCK", L"1");
    const Mark mark = sim::journal::CurrentMark();
    const sim::debug_journal::Mark debugMark = sim::debug_journal::CurrentMark();

    ASSERT_TRUE(Start());
    // Only the start-up application reaches the firmware and the delayed
    // overclock: the power source Windows reports at registration is no
    // change, so the boot delay holds.
    EXPECT_EQ(FirmwareArgs(mark, L"SPGS"), std::vector<std::wstring>{L"0x3"}) << c.bootDelay;
    EXPECT_EQ(StepDebugLines(debugMark), std::vector<std::wstring>{c.startUpLine}) << c.bootDelay;

    // The settings program's request sets the step at once either way.
    const Mark requestMark = sim::journal::CurrentMark();
    const sim::debug_journal::Mark requestDebugMark = sim::debug_journal::CurrentMark();
    ASSERT_TRUE(RequestMode(kd::modes::kModeEntertainment));
    EXPECT_EQ(StepDebugLines(requestDebugMark), std::vector<std::wstring>{L"DelayOverclock: set auto now"})
        << c.bootDelay;
    EXPECT_EQ(StepWrites(requestMark), std::vector<int>{6}) << c.bootDelay;
    ASSERT_TRUE(CloseAgent());
  }
}

TEST_F(ModeApplicationTest, DynamicOverclockOrDownclockTypesLeaveTheStepsAlone) {
  struct Case {
    DWORD ocType;
    DWORD dcType;
    std::vector<int> writes;
  };
  const Case cases[] = {
      {0, 0, {3}},  // "ACOVERCLOCK" 2 is the firmware's second overclock step
      {3, 0, {}},
      {0, 1, {}},  // a dynamic downclock type holds the overclock step too
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    DeleteFileW(m_localConfig.c_str());
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"OcType", c.ocType));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"DcType", c.dcType));
    ASSERT_TRUE(MakeAllSchemes());
    Provisioned();
    ASSERT_TRUE(Start());
    // After start-up, which forgets stored steps without a boot delay.
    Ini(L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"2");
    const Mark mark = sim::journal::CurrentMark();
    ASSERT_TRUE(RequestMode(kd::modes::kModeHighPerformance));
    EXPECT_EQ(FirmwareArgs(mark, L"SPGS"), std::vector<std::wstring>{L"0x2"}) << c.ocType << "/" << c.dcType;
    EXPECT_EQ(StepWrites(mark), c.writes) << c.ocType << "/" << c.dcType;
    ASSERT_TRUE(CloseAgent());
  }
}

TEST_F(ModeApplicationTest, PowerSourceChangeAppliesTheStepAtOnceWithoutActivatingTheScheme) {
  ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"OcType", 0));
  ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"DcType", 0));
  ASSERT_TRUE(MakeScheme(kd::modes::kModeHighPerformance));
  ASSERT_TRUE(Activate(kd::modes::kModeHighPerformance));
  Provisioned();
  ASSERT_TRUE(Start());
  Ini(L"HIGHPERFORMANCE", L"DCOVERCLOCK", L"1");
  Ini(L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"2");

  const Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(sim::SetPowerSource({false, true, 80}));
  EXPECT_TRUE(sim::journal::WaitFor(
      mark, [](const Entry& e) { return IsFirmwareRequest(e, L"SPGS", L"0x2"); }, kGenerous));
  // The battery's overclock step, at once.
  EXPECT_TRUE(sim::journal::WaitFor(mark, [](const Entry& e) { return IsStepWrite(e, 2); }, kGenerous));
  ASSERT_TRUE(AgentIdle());
  EXPECT_TRUE(PowerCalls(mark, m_agent.id(), L"PowerSetActiveScheme").empty());
  EXPECT_EQ(StepWrites(mark), std::vector<int>{2});
  EXPECT_TRUE(IsEqualGUID(ActiveScheme(), kd::power::kSchemeMode1));
}

TEST_F(ModeApplicationTest, AFailedActivationMakesTheSchemeAgain) {
  ASSERT_TRUE(MakeScheme(kd::modes::kModeEntertainment));
  ASSERT_TRUE(Activate(kd::modes::kModeEntertainment));
  Provisioned();
  ASSERT_TRUE(Start());
  // The user removes the scheme (Windows keeps the active one, so another
  // is chosen first).
  ASSERT_EQ(PowerSetActiveScheme(nullptr, &kd::power::kSchemeBalanced), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(PowerDeleteScheme(nullptr, &kd::power::kSchemeMode2), static_cast<DWORD>(ERROR_SUCCESS));
  Ini(L"ENTERTAINMENT", L"DCCPU", L"3");

  const Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(RequestMode(kd::modes::kModeEntertainment));
  const std::wstring mode2 = GuidName(kd::power::kSchemeMode2);
  const std::vector<Entry> activations = PowerCalls(mark, m_agent.id(), L"PowerSetActiveScheme");
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_EQ(activations[0].Get(L"scheme"), mode2);
  EXPECT_EQ(activations[0].Get(L"rc"), std::to_wstring(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(activations[1].Get(L"scheme"), mode2);
  EXPECT_EQ(activations[1].Get(L"rc"), L"0");
  const std::vector<Entry> copies = PowerCalls(mark, m_agent.id(), L"PowerDuplicateScheme");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].Get(L"source"), GuidName(kd::power::kSchemeBalanced));
  EXPECT_EQ(copies[0].Get(L"destination"), mode2);
  EXPECT_EQ(copies[0].Get(L"rc"), L"0");

  EXPECT_EQ(FriendlyName(kd::power::kSchemeMode2), L"Kindlemark Entertainment");
  EXPECT_TRUE(IsEqualGUID(ActiveScheme(), kd::power::kSchemeMode2));
  // The mode's values went into the new scheme as provisioning writes them.
  EXPECT_EQ(ReadIni(L"ENTERTAINMENT", L"DCCPU"), L"1");
}

TEST_F(ModeApplicationTest, ModeFourKeepsTheBalloonIconModeOneRemovesItAndDevicesFollowTheMode) {
  ASSERT_TRUE(MakeAllSchemes());
  Provisioned();
  ASSERT_TRUE(Start());
  // The agent's balloon, still up from an earlier notice.
  NOTIFYICONDATAW icon = {};
  icon.cbSize = sizeof(icon);
  icon.hWnd = m_window;
  icon.uID = kBalloonIconId;
  icon.uFlags = NIF_INFO;
  lstrcpynW(icon.szInfoTitle, L"Kindlemark Deriri", 64);
  lstrcpynW(icon.szInfo, L"Battery saving", 256);
  icon.dwInfoFlags = NIIF_INFO;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &icon));
  sim::NotifyIcon probe;
  probe.window = reinterpret_cast<ULONG_PTR>(m_window);
  probe.id = kBalloonIconId;
  // Mode 4 switches the camera (device 4) off on mains; mode 1 says
  // nothing about it, so it comes on again.
  Ini(L"BATTERYSAVING", L"ACDevice4", L"0");

  Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(RequestMode(kd::modes::kModeBatterySaving));
  EXPECT_TRUE(sim::journal::WaitFor(
      mark, [](const Entry& e) { return e.component == L"device" && e.event == L"off" && e.Get(L"id") == L"4"; },
      kGenerous));
  sim::NotifyIcon found;
  EXPECT_TRUE(sim::FindNotifyIcon(probe, &found));
  EXPECT_TRUE(PowerCalls(mark, m_agent.id(), L"PowerSetActiveScheme").size() == 1);
  for (const Entry& e : sim::journal::ReadSince(mark)) EXPECT_NE(e.event, L"Shell_NotifyIconW");

  mark = sim::journal::CurrentMark();
  ASSERT_TRUE(RequestMode(kd::modes::kModeHighPerformance));
  EXPECT_FALSE(sim::FindNotifyIcon(probe, &found));
  bool deleted = false;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    deleted |= e.pid == m_agent.id() && e.event == L"Shell_NotifyIconW" && e.Get(L"message") == L"NIM_DELETE" &&
               e.Get(L"id") == std::to_wstring(kBalloonIconId) && e.Get(L"result") == L"1";
  }
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(sim::journal::WaitFor(
      mark, [](const Entry& e) { return e.component == L"device" && e.event == L"on" && e.Get(L"id") == L"4"; },
      kGenerous));
}

TEST_F(ModeApplicationTest, FirstStartProvisionsTheSchemesAndAppliesModeTwo) {
  const Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(Start());
  EXPECT_EQ(ReadIni(L"Q5N", L"INIT"), L"1");
  EXPECT_TRUE(IsEqualGUID(ActiveScheme(), kd::power::kSchemeMode2));
  const std::vector<std::wstring> modes = FirmwareArgs(mark, L"SPGS");
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.front(), L"0x3");
  EXPECT_EQ(FriendlyName(kd::power::kSchemeMode1), L"Kindlemark High Performance");
  EXPECT_EQ(FriendlyName(kd::power::kSchemeMode2), L"Kindlemark Entertainment");
  EXPECT_EQ(FriendlyName(kd::power::kSchemeMode3), L"Kindlemark Quiet Office");
  EXPECT_EQ(FriendlyName(kd::power::kSchemeMode4), L"Kindlemark Battery Saving");
  // The battery meter shows modes 1, 2 and 4 in place of Windows' schemes.
  struct Slot {
    const GUID& windows;
    const GUID& suite;
  };
  const Slot slots[] = {{kd::power::kSchemeHighPerformance, kd::power::kSchemeMode1},
                        {kd::power::kSchemeBalanced, kd::power::kSchemeMode2},
                        {kd::power::kSchemePowerSaver, kd::power::kSchemeMode4}};
  for (const Slot& slot : slots) {
    const std::wstring windows = GuidName(slot.windows);
    EXPECT_EQ(kd::reg::ReadString(kd::reg::FlyoutValue(windows.c_str())).value_or(L"absent"), GuidName(slot.suite))
        << std::string(windows.begin(), windows.end());
  }
}

TEST_F(ModeApplicationTest, ThreeQuickModeKeysShowEachNoticeAndApplyOnlyTheLast) {
  testsupport::ChildProcess notices;
  ASSERT_TRUE(notices.Start(testsupport::BuildDirectory() + L"\\sim\\notebook\\RAROVE2.exe", L""));
  ASSERT_NE(testsupport::WaitForWindow(kd::names::kOsdWindowClass, kd::names::kOsdWindowTitle, kGenerous), nullptr);
  ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"OcType", 0));
  ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"DcType", 0));
  ASSERT_TRUE(MakeAllSchemes());
  ASSERT_TRUE(Activate(kd::modes::kModeHighPerformance));
  Provisioned();
  ASSERT_TRUE(Start());
  // Mode 4 keeps a downclock step: its notice says so, and its application
  // sets it.
  Ini(L"BATTERYSAVING", L"ACDOWNCLOCK", L"2");

  const Mark mark = sim::journal::CurrentMark();
  for (int press = 0; press < 3; ++press) {
    ASSERT_TRUE(PostMessageW(m_window, WM_COMMAND, kd::protocol::ModeHotKeyParam(), 0));
  }
  ASSERT_TRUE(sim::journal::WaitFor(
      mark,
      [this](const Entry& e) {
        return e.pid == m_agent.id() && e.event == L"PowerSetActiveScheme" &&
               e.Get(L"scheme") == GuidName(kd::power::kSchemeMode4);
      },
      kGenerous));
  ASSERT_TRUE(AgentIdle());

  std::vector<std::wstring> codes;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"osd" && e.event == L"command" && e.Get(L"notice") == L"mode") {
      codes.push_back(e.Get(L"code"));
      EXPECT_EQ(e.Get(L"child"), L"1");
    }
  }
  // Modes 2 and 3 plainly, mode 4 with its stored step.
  EXPECT_EQ(codes, (std::vector<std::wstring>{L"3", L"5", L"11"}));
  EXPECT_EQ(FirmwareArgs(mark, L"SPGS"), std::vector<std::wstring>{L"0x8"});
  EXPECT_EQ(StepWrites(mark), std::vector<int>{5});
  EXPECT_EQ(PowerCalls(mark, m_agent.id(), L"PowerSetActiveScheme").size(), 1u);
  EXPECT_TRUE(IsEqualGUID(ActiveScheme(), kd::power::kSchemeMode4));
}

}  // namespace
