// Mode applications of the running agent, seen where the user and the
// hardware see them: firmware requests, the active scheme, the notification
// area, device switching and the INI file.
#include <gtest/gtest.h>
#include <windows.h>

#include <powrprof.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

#include "agent_fixture.h"
#include "command_protocol.h"
#include "config_file.h"
#include "debug_journal.h"
#include "display_modes.h"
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
#include "unique_handle.h"

namespace {

using agenttest::ActiveScheme;
using agenttest::DesktopWallpaper;
using agenttest::Entry;
using agenttest::FirmwareArgs;
using agenttest::GuidName;
using agenttest::IsFirmwareRequest;
using agenttest::IsStepWrite;
using agenttest::kGenerous;
using agenttest::Mark;
using agenttest::PowerCalls;
using agenttest::StepWrites;
using agenttest::TaskbarAutoHidden;

constexpr UINT kBalloonIconId = 107;

// Lines of the delayed-overclock object that ask for a step.
std::vector<std::wstring> StepDebugLines(sim::debug_journal::Mark mark) {
  std::vector<std::wstring> lines;
  for (const sim::debug_journal::Line& l : sim::debug_journal::ReadSince(mark)) {
    if (l.text.rfind(L"DelayOverclock: set ", 0) == 0) lines.push_back(l.text);
  }
  return lines;
}

// A scheme's friendly name or description, as Windows' power options read it.
using PowerReadText = DWORD(WINAPI*)(HKEY, const GUID*, const GUID*, const GUID*, UCHAR*, DWORD*);

std::wstring SchemeText(PowerReadText read, const GUID& scheme) {
  wchar_t text[128] = L"";
  DWORD size = sizeof(text);
  if (read(nullptr, &scheme, nullptr, nullptr, reinterpret_cast<UCHAR*>(text), &size) != ERROR_SUCCESS) {
    return L"absent";
  }
  return text;
}

std::wstring FriendlyName(const GUID& scheme) { return SchemeText(PowerReadFriendlyName, scheme); }
std::wstring Description(const GUID& scheme) { return SchemeText(PowerReadDescription, scheme); }

class ModeApplicationTest : public agenttest::ModeAgentTest {};

TEST_F(ModeApplicationTest, ProcessorLimitFollowsTheLevelKeyOfTheBatteryState) {
  ASSERT_TRUE(sim::SetPowerSource({false, true, 60}));
  ASSERT_TRUE(MakeAllSchemes());
  Provisioned();
  ASSERT_TRUE(Start());
  // Levels of QUIETOFFICE on battery (the firmware has 4); the index picks one.
  Ini(L"QUIETOFFICE", L"DCCPU0", L"4");
  Ini(L"QUIETOFFICE", L"DCCPU1", L"3");
  Ini(L"QUIETOFFICE", L"DCCPU2", L"0");
  Ini(L"QUIETOFFICE", L"DCCPU3", L"2");
  struct Case {
    const wchar_t* index;  // QUIETOFFICE "DCCPU"
    DWORD asob;            // the firmware's battery state answer
    DWORD limitError;      // the firmware's answer to a limit
    std::vector<std::wstring> limits;
    const wchar_t* stored;  // [Q5N] "PSTC" afterwards
  };
  const Case cases[] = {
      {L"1", 0, 0, {L"0x3"}, L"absent"},
      {L"1", 50, 0, {L"0x2"}, L"absent"},  // the battery asks for the lowest level
      {L"7", 0, 0, {}, L"absent"},         // no such level
      {L"7", 50, 0, {L"0x2"}, L"absent"},
      {L"2", 0, 0, {}, L"absent"},  // a level of 0 is no limit
      {L"1", 0, 0x1F, {L"0x3"}, L"err:0x1f"},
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

// A notebook of each language the suite speaks: provisioning names the four
// schemes, friendly name and description, from the module of the user's
// language. Chinese goes by sub-language; a Chinese sub-language without a
// module, like a language without one, gets the agent's own English names.
struct SchemeLanguage {
  LANGID userInterface;
  LANGID module;  // 0: the agent's own texts
};

class SchemeLanguageTest : public agenttest::ModeAgentTest,
                           public ::testing::WithParamInterface<SchemeLanguage> {};

TEST_P(SchemeLanguageTest, FirstStartNamesTheSchemesInTheUsersLanguage) {
  const SchemeLanguage row = GetParam();
  ASSERT_TRUE(sim::WriteMachineDword(L"Windows", L"UILanguage", row.userInterface));
  std::wstring textsFrom = agenttest::AgentPath();
  if (row.module != 0) {
    wchar_t name[32];
    wsprintfW(name, L"\\sim\\Lang\\V%4.4x.dll", row.module);
    textsFrom = testsupport::BuildDirectory() + name;
  }
  kd::UniqueHmodule texts(LoadLibraryExW(textsFrom.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_TRUE(texts);

  ASSERT_TRUE(Start());
  for (int mode = 1; mode <= kd::modes::kModeCount; ++mode) {
    const kd::modes::ModeInfo* info = kd::modes::FindMode(mode);
    wchar_t expected[128] = L"";
    ASSERT_GT(LoadStringW(texts.get(), info->schemeNameId, expected, 128), 0);
    EXPECT_EQ(FriendlyName(info->scheme), expected) << "mode " << mode;
    EXPECT_EQ(Description(info->scheme), expected) << "mode " << mode;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SchemeLanguageTest,
    ::testing::Values(SchemeLanguage{0x0409, 0x0409}, SchemeLanguage{0x0407, 0x0407}, SchemeLanguage{0x040C, 0x040C},
                      SchemeLanguage{0x040A, 0x040A}, SchemeLanguage{0x0410, 0x0410}, SchemeLanguage{0x0416, 0x0416},
                      SchemeLanguage{0x0816, 0x0416}, SchemeLanguage{0x0419, 0x0419}, SchemeLanguage{0x0411, 0x0411},
                      SchemeLanguage{0x0412, 0x0412}, SchemeLanguage{0x0804, 0x0804}, SchemeLanguage{0x1004, 0x0804},
                      SchemeLanguage{0x0404, 0x0404}, SchemeLanguage{0x0C04, 0x0404}, SchemeLanguage{0x1404, 0x0404},
                      SchemeLanguage{0x7C04, 0}, SchemeLanguage{0x0401, 0x0401}, SchemeLanguage{0x3801, 0x0401}),
    [](const ::testing::TestParamInfo<SchemeLanguage>& info) {
      char name[8];
      std::snprintf(name, sizeof(name), "x%04X", info.param.userInterface);
      return std::string(name);
    });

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

namespace {

// The mode-switch lock, held by the test as another application would hold
// it; released when the object goes.
class HeldModeSwitchLock {
 public:
  HeldModeSwitchLock()
      : m_lock(OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, kd::names::kModeSwitchEvent)) {
    if (m_lock) ResetEvent(m_lock.get());
  }
  ~HeldModeSwitchLock() { Release(); }
  bool ok() const { return static_cast<bool>(m_lock); }
  void Release() {
    if (m_lock) SetEvent(m_lock.get());
  }
  // The application frees the lock right after its last step.
  bool BecomesFree() const { return WaitForSingleObject(m_lock.get(), kGenerous) == WAIT_OBJECT_0; }

 private:
  kd::UniqueHandle m_lock;
};

class ModeKeyRaceTest : public ModeApplicationTest {
 protected:
  void SetUp() override {
    ModeApplicationTest::SetUp();
    ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"OcType", 0));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"DcType", 0));
    ASSERT_TRUE(MakeAllSchemes());
    ASSERT_TRUE(Activate(kd::modes::kModeEntertainment));
    Provisioned();
    ASSERT_TRUE(Start());
  }
  // A mode key press whose delayed application has begun and waits for the
  // lock: its thread started, and its 2 s have passed.
  void PressModeKeyUntilItsApplicationWaits() {
    const sim::debug_journal::Mark mark = sim::debug_journal::CurrentMark();
    ASSERT_TRUE(PostMessageW(m_window, WM_COMMAND, kd::protocol::ModeHotKeyParam(), 0));
    ASSERT_TRUE(sim::debug_journal::WaitFor(
        mark, [](const sim::debug_journal::Line& l) { return l.text == L"Cellwarden: wait 2 seconds"; }, kGenerous));
    Sleep(3000);
  }
};

// Cancelling a delayed application that is under way (HDMI, boost) waits
// for it: the in-progress flag and the lock are left as they should be, so
// the mode key keeps working.
TEST_F(ModeKeyRaceTest, AnApplicationUnderWayIsWaitedForWhenCancelled) {
  HeldModeSwitchLock lock;
  ASSERT_TRUE(lock.ok());
  PressModeKeyUntilItsApplicationWaits();
  Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(PostMessageW(m_window, RegisterWindowMessageW(kd::names::kHotkeyMessage), 202, 0));
  Sleep(1000);
  lock.Release();
  EXPECT_TRUE(WaitForActivation(mark, kd::modes::kModeQuietOffice));
  EXPECT_TRUE(WaitForActivation(mark, kd::modes::kModeHighPerformance));
  ASSERT_TRUE(AgentIdle());

  mark = sim::journal::CurrentMark();
  ASSERT_TRUE(PressModeKeyUntilTaken());
  EXPECT_TRUE(WaitForActivation(mark, kd::modes::kModeEntertainment));
  EXPECT_TRUE(lock.BecomesFree());
}

// Two applications the user asked for, waiting for the lock together: each
// sets its own step at once.
TEST_F(ModeKeyRaceTest, OverlappingExplicitRequestsEachSetTheirStep) {
  Ini(L"QUIETOFFICE", L"ACDOWNCLOCK", L"1");
  Ini(L"BATTERYSAVING", L"ACDOWNCLOCK", L"2");
  HeldModeSwitchLock lock;
  ASSERT_TRUE(lock.ok());
  const Mark mark = sim::journal::CurrentMark();
  PressModeKeyUntilItsApplicationWaits();  // mode 3
  ASSERT_TRUE(PostMessageW(m_window, WM_COMMAND, kd::protocol::ApplyModeParam(kd::modes::kModeBatterySaving), 0));
  Sleep(1000);
  lock.Release();
  ASSERT_TRUE(WaitForActivation(mark, kd::modes::kModeQuietOffice));
  ASSERT_TRUE(WaitForActivation(mark, kd::modes::kModeBatterySaving));
  ASSERT_TRUE(AgentIdle());
  std::vector<int> writes = StepWrites(mark);
  std::sort(writes.begin(), writes.end());
  EXPECT_EQ(writes, (std::vector<int>{4, 5}));
}

// Nobody gives the lock back: after its attempts the application goes on
// without it, and leaves the lock free.
TEST_F(ModeKeyRaceTest, AnApplicationGoesOnWithoutALockThatIsNeverFreed) {
  HeldModeSwitchLock lock;
  ASSERT_TRUE(lock.ok());
  const Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(RequestMode(kd::modes::kModeQuietOffice));
  EXPECT_EQ(FirmwareArgs(mark, L"SPGS"), std::vector<std::wstring>{L"0x5"});
  EXPECT_TRUE(IsEqualGUID(ActiveScheme(), kd::power::kSchemeMode3));
  EXPECT_TRUE(lock.BecomesFree());
}

// What an application does, in the order the machine sees it.
TEST_F(ModeKeyRaceTest, AnApplicationSetsModeLimitStepDevicesThenTheScheme) {
  Ini(L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"1");
  Ini(L"HIGHPERFORMANCE", L"ACCPU", L"0");
  Ini(L"HIGHPERFORMANCE", L"ACCPU0", L"6");
  Ini(L"HIGHPERFORMANCE", L"ACDevice4", L"0");
  const Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(RequestMode(kd::modes::kModeHighPerformance));
  ASSERT_TRUE(sim::journal::WaitFor(
      mark, [](const Entry& e) { return e.component == L"device" && e.event == L"off" && e.Get(L"id") == L"4"; },
      kGenerous));
  const DWORD pid = m_agent.id();
  int mode = -1, limit = -1, step = -1, device = -1, scheme = -1;
  int i = 0;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (mode < 0 && IsFirmwareRequest(e, L"SPGS", L"0x2")) mode = i;
    if (limit < 0 && e.component == L"krvacpi" && e.Get(L"method") == L"PSTC") limit = i;
    if (step < 0 && IsStepWrite(e, 2)) step = i;
    if (device < 0 && e.component == L"hubrix" && e.event == L"SetStatus") device = i;
    if (scheme < 0 && e.pid == pid && e.event == L"PowerSetActiveScheme") scheme = i;
    ++i;
  }
  ASSERT_GE(mode, 0);
  EXPECT_LT(mode, limit);
  EXPECT_LT(limit, step);
  // The device pass is woken after the step and runs on its own thread.
  EXPECT_LT(step, device);
  EXPECT_LT(step, scheme);
}

std::vector<std::wstring> LoadedModules(DWORD pid) {
  std::vector<std::wstring> names;
  kd::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid));
  if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) return names;
  MODULEENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Module32FirstW(snapshot.get(), &entry); more; more = Module32NextW(snapshot.get(), &entry)) {
    names.push_back(entry.szModule);
  }
  return names;
}

// A scheme re-made on the delayed-apply thread is named from a language
// module that is freed again.
TEST_F(ModeKeyRaceTest, ASchemeRemadeByTheModeKeyLeavesNoLanguageModuleLoaded) {
  ASSERT_EQ(PowerDeleteScheme(nullptr, &kd::power::kSchemeMode3), static_cast<DWORD>(ERROR_SUCCESS));
  const Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(PostMessageW(m_window, WM_COMMAND, kd::protocol::ModeHotKeyParam(), 0));
  ASSERT_TRUE(WaitForActivation(mark, kd::modes::kModeQuietOffice));
  EXPECT_EQ(FriendlyName(kd::power::kSchemeMode3), L"Kindlemark Quiet Office");
  const std::vector<std::wstring> modules = LoadedModules(m_agent.id());
  ASSERT_FALSE(modules.empty());
  for (const std::wstring& name : modules) EXPECT_NE(_wcsicmp(name.c_str(), L"V0409.dll"), 0);
}

}  // namespace

namespace {

TEST_F(ModeApplicationTest, BatterySavingOnBatteryDarkensTheDesktopAndMainsBringsTheUsersBack) {
  const std::wstring userPicture = L"C:\\Users\\Public\\user.jpg";
  RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", REG_SZ, userPicture.c_str(),
                  static_cast<DWORD>((userPicture.size() + 1) * sizeof(wchar_t)));
  DeleteFileW(kd::config::PrimaryConfigPath().c_str());
  kd::reg::DeleteValue(kd::reg::kColorBits);
  kd::reg::DeleteValue(kd::reg::kHideTaskbar);
  ASSERT_TRUE(sim::SetPowerSource({false, true, 60}));
  ASSERT_TRUE(MakeAllSchemes());
  Provisioned();
  ASSERT_TRUE(Start());

  Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(RequestMode(kd::modes::kModeBatterySaving));
  Entry applied;
  ASSERT_TRUE(sim::journal::WaitFor(
      mark, [](const Entry& e) { return e.component == L"active-desktop" && e.event == L"apply"; }, kGenerous,
      &applied));
  EXPECT_NE(applied.Get(L"wallpaper").find(L"Long_battery_life_wallpaper_1440x900.jpg"), std::wstring::npos);
  EXPECT_TRUE(sim::journal::WaitFor(
      mark, [](const Entry& e) { return e.event == L"balloon" && e.Get(L"text").find(L"Battery Saving Desktop") !=
                                                                       std::wstring::npos; },
      kGenerous));
  ASSERT_TRUE(AgentIdle());
  EXPECT_TRUE(TaskbarAutoHidden());
  EXPECT_EQ(sim::ReadCurrentDisplayMode().bitsPerPel, 16u);

  mark = sim::journal::CurrentMark();
  ASSERT_TRUE(sim::SetPowerSource({true, true, 60}));
  EXPECT_TRUE(sim::journal::WaitFor(
      mark, [&](const Entry& e) { return e.component == L"active-desktop" && e.Get(L"wallpaper") == userPicture; },
      kGenerous));
  ASSERT_TRUE(AgentIdle());
  EXPECT_EQ(DesktopWallpaper(), userPicture);
  EXPECT_FALSE(TaskbarAutoHidden());
  EXPECT_EQ(sim::ReadCurrentDisplayMode().bitsPerPel, 32u);
}

TEST_F(ModeApplicationTest, TheAgentFollowsASchemeChosenInTheBatteryMeter) {
  ASSERT_TRUE(MakeAllSchemes());
  ASSERT_TRUE(Activate(kd::modes::kModeEntertainment));
  Provisioned();
  ASSERT_TRUE(Start());
  struct Case {
    const char* name;
    GUID scheme;
    std::vector<std::wstring> modeCodes;  // what the firmware is told
  };
  const Case cases[] = {
      {"mode 3 scheme", kd::power::kSchemeMode3, {L"0x5"}},
      {"a Windows scheme", kd::power::kSchemePowerSaver, {}},
      {"mode 4 scheme after a Windows one", kd::power::kSchemeMode4, {L"0x8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mark mark = sim::journal::CurrentMark();
    // Another program (the battery meter) makes the scheme active.
    ASSERT_EQ(PowerSetActiveScheme(nullptr, &c.scheme), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(sim::journal::WaitFor(
        mark,
        [&](const Entry& e) {
          return e.pid == m_agent.id() && e.component == L"powernotify" &&
                 e.Get(L"setting") == GuidName(kd::power::kSettingModeDetection);
        },
        kGenerous));
    ASSERT_TRUE(AgentIdle());
    EXPECT_EQ(FirmwareArgs(mark, L"SPGS"), c.modeCodes);
  }
}

}  // namespace
