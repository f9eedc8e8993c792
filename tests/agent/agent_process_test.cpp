// Cellwarden (sim flavour) started as a process on the virtual notebook,
// observed as a user and the hardware would see it.
#include <gtest/gtest.h>
#include <windows.h>

#include <aclapi.h>
#include <powrprof.h>
#include <shellapi.h>

#include <string>

#include "agent_fixture.h"
#include "config_file.h"
#include "debug_journal.h"
#include "guid_text.h"
#include "journal.h"
#include "machine_profile.h"
#include "object_names.h"
#include "power_guids.h"
#include "process_helpers.h"
#include "registry_values.h"
#include "unique_handle.h"

namespace {

using testsupport::ChildProcess;

using agenttest::AgentPath;
using agenttest::AgentProcessTest;
using agenttest::kGenerous;
using agenttest::RunningAgentTest;
using agenttest::WaitForIni;

// Closes a message box by pressing its OK button, as a user would.
bool CloseMessageBox(const wchar_t* caption) {
  HWND box = testsupport::WaitForWindow(L"#32770", caption, kGenerous);
  if (!box) return false;
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  return testsupport::WaitForNoWindow(L"#32770", caption, kGenerous);
}

TEST_F(RunningAgentTest, StartsToItsMessageLoopAndTalksToTheFirmware) {
  sim::journal::Mark mark = sim::journal::CurrentMark();
  HWND window = StartAgent();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));

  // The start-up probe of the processor limit, through the driver.
  sim::journal::Entry probe;
  EXPECT_TRUE(sim::journal::WaitFor(
      mark,
      [](const sim::journal::Entry& e) {
        return e.component == L"krvacpi" && e.event == L"request" && e.Get(L"method") == L"PSTC" &&
               e.Get(L"arg") == L"0x0";
      },
      kGenerous, &probe));

  // Its named objects exist while it runs.
  for (const wchar_t* name : {kd::names::kModeSwitchEvent, kd::names::kExitEvent, kd::names::kFindingVistaEvent,
                              kd::names::kHubrixWakeEvent, kd::names::kHubrixEndEvent}) {
    kd::UniqueHandle event(OpenEventW(SYNCHRONIZE, FALSE, name));
    EXPECT_TRUE(event) << std::string(name, name + wcslen(name));
  }
  kd::UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, kd::names::kAgentMutex));
  EXPECT_TRUE(mutex);

  // Registered for the power source, personality, battery and brightness.
  EXPECT_TRUE(sim::journal::WaitFor(
      mark,
      [](const sim::journal::Entry& e) {
        return e.event == L"RegisterPowerSettingNotification" && e.Get(L"error") == L"0" &&
               e.Get(L"setting").find(L"a7ad8041") != std::wstring::npos;
      },
      kGenerous));
}

TEST_F(RunningAgentTest, EveryoneMaySetFindingVista) {
  ASSERT_NE(StartAgent(), nullptr);
  kd::UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE | READ_CONTROL, FALSE, kd::names::kFindingVistaEvent));
  ASSERT_TRUE(event);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  // The access list names Everyone (S-1-1-0) with the event's set and wait rights.
  ASSERT_EQ(GetSecurityInfo(event.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  kd::UniqueLocalMem owner(descriptor);
  ASSERT_NE(dacl, nullptr);
  ASSERT_EQ(dacl->AceCount, 1);
  ACCESS_ALLOWED_ACE* ace = nullptr;
  ASSERT_TRUE(GetAce(dacl, 0, reinterpret_cast<void**>(&ace)));
  EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_EQ(ace->Mask, 0x1201BFu);
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  EXPECT_TRUE(EqualSid(everyone, &ace->SidStart));
  FreeSid(everyone);
}

TEST_F(RunningAgentTest, SecondInstanceExitsAtOnce) {
  ASSERT_NE(StartAgent(), nullptr);
  ChildProcess second;
  ASSERT_TRUE(second.Start(AgentPath(), L"-lid"));
  DWORD code = 99;
  ASSERT_TRUE(second.WaitExit(kGenerous, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(m_agent.IsRunning());
}

// The instance mutex's name taken by an object of another type: the agent
// cannot make sure it is alone, so it does not run.
TEST_F(RunningAgentTest, AnInstanceMutexThatCannotBeCreatedKeepsTheAgentFromRunning) {
  kd::UniqueHandle squatter(CreateEventW(nullptr, TRUE, FALSE, kd::names::kAgentMutex));
  ASSERT_TRUE(squatter);
  ASSERT_TRUE(m_agent.Start(AgentPath(), L""));
  DWORD code = 99;
  ASSERT_TRUE(m_agent.WaitExit(kGenerous, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle), nullptr);
}

TEST_F(RunningAgentTest, UiSignalsTheRunningAgent) {
  ASSERT_NE(StartAgent(), nullptr);
  kd::UniqueHandle event(OpenEventW(SYNCHRONIZE, FALSE, kd::names::kFindingVistaEvent));
  ASSERT_TRUE(event);
  ChildProcess ui;
  ASSERT_TRUE(ui.Start(AgentPath(), L"-ui"));
  DWORD code = 99;
  ASSERT_TRUE(ui.WaitExit(kGenerous, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(m_agent.IsRunning());

  // The running agent opened the settings program beside it; the user
  // cancels it, so that it outlives nothing of this test.
  HWND settings = testsupport::WaitForWindow(kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle,
                                             kGenerous);
  ASSERT_NE(settings, nullptr);
  PostMessageW(settings, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(testsupport::WaitForNoWindow(kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle,
                                           kGenerous));
}

TEST_F(RunningAgentTest, ClosingTheWindowRunsTheShutdown) {
  HWND window = StartAgent();
  ASSERT_NE(window, nullptr);
  kd::UniqueHandle exitEvent(OpenEventW(SYNCHRONIZE, FALSE, kd::names::kExitEvent));
  kd::UniqueHandle hubrixEnd(OpenEventW(SYNCHRONIZE, FALSE, kd::names::kHubrixEndEvent));
  ASSERT_TRUE(exitEvent);
  ASSERT_TRUE(hubrixEnd);
  EXPECT_EQ(WaitForSingleObject(exitEvent.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 99;
  ASSERT_TRUE(m_agent.WaitExit(kGenerous, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(WaitForSingleObject(exitEvent.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(hubrixEnd.get(), 0), WAIT_OBJECT_0);
}

// The overclock object is deleted before the process ends: its worker
// thread ends and the window gets its procedure back.
TEST_F(RunningAgentTest, ShutdownReleasesTheOverclockObject) {
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
  ASSERT_NE(StartAgent(), nullptr);
  const DWORD pid = m_agent.id();
  const sim::debug_journal::Mark mark = sim::debug_journal::CurrentMark();
  ASSERT_TRUE(CloseAgent());
  bool ended = false;
  for (const sim::debug_journal::Line& l : sim::debug_journal::ReadSince(mark)) {
    ended |= l.pid == pid && l.text == L"vantor DLL: end thread";
  }
  EXPECT_TRUE(ended);
}

TEST_F(RunningAgentTest, LogsWhenShowDMsgIsSetAndCopiesOcByHotKey) {
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kOcByHotKey, 7));
  sim::debug_journal::Mark mark = sim::debug_journal::CurrentMark();
  ASSERT_NE(StartAgent(), nullptr);
  for (const wchar_t* line : {L"Cellwarden: wWinMain", L"Cellwarden: InitInstance", L"Cellwarden: oc type, 2",
                              L"Cellwarden: dc type, 2"}) {
    EXPECT_TRUE(sim::debug_journal::WaitFor(
        mark, [line](const sim::debug_journal::Line& l) { return l.text == line; }, kGenerous))
        << std::string(line, line + wcslen(line));
  }
  EXPECT_EQ(kd::config::ReadStringFrom(m_localConfig, L"Q5N", L"OCBYHKEY", L"absent"), L"1");
}

TEST_F(RunningAgentTest, SilentWithoutShowDMsgAndLeavesTheIniAloneWithoutOcByHotKey) {
  sim::debug_journal::Mark mark = sim::debug_journal::CurrentMark();
  ASSERT_NE(StartAgent(), nullptr);
  HWND window = FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle);
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(m_agent.WaitExit(kGenerous, nullptr));
  for (const sim::debug_journal::Line& l : sim::debug_journal::ReadSince(mark)) {
    EXPECT_NE(l.text.rfind(L"Cellwarden:", 0), 0u) << std::string(l.text.begin(), l.text.end());
  }
  EXPECT_EQ(kd::config::ReadStringFrom(m_localConfig, L"Q5N", L"OCBYHKEY", L"absent"), L"absent");
}

bool IsNormalStepRequest(const sim::journal::Entry& e) {
  return e.component == L"kgfnex" && e.event == L"request" && e.Get(L"sub") == L"4" && e.Get(L"arg") == L"1";
}

TEST_F(RunningAgentTest, StartUpStoresTheFirmwaresLevelCountsAndTheLevelKeys) {
  // Default notebook: 4 levels on battery, 6 on mains.
  struct Case {
    bool pstc;
    const wchar_t* storedCounts;  // [Q5N] "DCCPU" and "ACCPU" before the start, or nullptr
    const wchar_t* dc0;           // "DCCPU0" of each mode afterwards
    const wchar_t* ac1;           // "ACCPU1" of each mode afterwards
  };
  const Case cases[] = {
      {true, nullptr, L"4", L"3"},
      {true, L"4", L"9", L"absent"},  // counts unchanged: keys left as they are
      {false, nullptr, L"absent", L"absent"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"PstcSupported", c.pstc ? 1 : 0));
    DeleteFileW(m_localConfig.c_str());
    // Provisioned before: provisioning would write the level keys itself.
    kd::config::WriteStringTo(m_localConfig, L"Q5N", L"INIT", L"1");
    if (c.storedCounts) {
      kd::config::WriteStringTo(m_localConfig, L"Q5N", L"DCCPU", c.storedCounts);
      kd::config::WriteStringTo(m_localConfig, L"Q5N", L"ACCPU", L"6");
      for (const wchar_t* section : {L"HIGHPERFORMANCE", L"ENTERTAINMENT", L"QUIETOFFICE", L"BATTERYSAVING"}) {
        kd::config::WriteStringTo(m_localConfig, section, L"DCCPU0", L"9");
      }
    }
    sim::journal::Mark mark = sim::journal::CurrentMark();
    ChildProcess agent;
    ASSERT_TRUE(agent.Start(AgentPath(), L""));
    // The start-up probe asks for the counts, and the refresh again when
    // the firmware has the method.
    const size_t queries = c.pstc ? 2 : 1;
    ASSERT_TRUE(sim::journal::WaitFor(
        mark,
        [&](const sim::journal::Entry&) {
          size_t n = 0;
          for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) {
            n += e.component == L"krvacpi" && e.event == L"request" && e.Get(L"method") == L"PSTC";
          }
          return n >= queries;
        },
        kGenerous));
    for (const wchar_t* section : {L"HIGHPERFORMANCE", L"ENTERTAINMENT", L"QUIETOFFICE", L"BATTERYSAVING"}) {
      EXPECT_TRUE(WaitForIni(m_localConfig, section, L"DCCPU0", c.dc0)) << section;
      EXPECT_TRUE(WaitForIni(m_localConfig, section, L"ACCPU1", c.ac1)) << section;
    }
    HWND window = testsupport::WaitForWindow(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle, kGenerous);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(agent.WaitExit(kGenerous, nullptr));

    if (c.pstc && !c.storedCounts) {
      EXPECT_EQ(kd::config::ReadStringFrom(m_localConfig, L"Q5N", L"DCCPU", L""), L"4");
      EXPECT_EQ(kd::config::ReadStringFrom(m_localConfig, L"Q5N", L"ACCPU", L""), L"6");
      EXPECT_EQ(kd::config::ReadStringFrom(m_localConfig, L"BATTERYSAVING", L"DCCPU1", L""), L"2");
      EXPECT_EQ(kd::config::ReadStringFrom(m_localConfig, L"QUIETOFFICE", L"ACCPU3", L""), L"1");
    }
  }
}

TEST_F(RunningAgentTest, StartUpResetsStoredStepsUnlessTheyAreDynamicOrDelayed) {
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
  struct Case {
    DWORD ocType;
    bool bootDelay;
    const wchar_t* storedAfter;  // HIGHPERFORMANCE "ACOVERCLOCK" and ENTERTAINMENT "DCDOWNCLOCK"
    bool backToNormal;           // the firmware asked for the normal step
  };
  const Case cases[] = {
      {0, false, L"0", true},   // steps that change at once
      {0, true, L"2", true},    // a boot delay keeps the stored choices
      {2, false, L"2", false},  // types 1 to 4 take effect later: left alone
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"OcType", c.ocType));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"DcType", 0));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"Step", 3));  // overclock step 2 in force
    if (c.bootDelay) {
      ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kBootDelay, 20));
    } else {
      kd::reg::DeleteValue(kd::reg::kBootDelay);
    }
    DeleteFileW(m_localConfig.c_str());
    // Provisioned before, so start-up applies no mode of its own.
    kd::config::WriteStringTo(m_localConfig, L"Q5N", L"INIT", L"1");
    kd::config::WriteStringTo(m_localConfig, L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"2");
    kd::config::WriteStringTo(m_localConfig, L"ENTERTAINMENT", L"DCDOWNCLOCK", L"2");
    sim::journal::Mark mark = sim::journal::CurrentMark();
    sim::debug_journal::Mark debugMark = sim::debug_journal::CurrentMark();

    ChildProcess agent;
    ASSERT_TRUE(agent.Start(AgentPath(), L""));
    // The step's own last effect, or its last line when it does nothing.
    if (c.backToNormal) {
      EXPECT_TRUE(sim::journal::WaitFor(mark, IsNormalStepRequest, kGenerous));
    } else {
      EXPECT_TRUE(sim::debug_journal::WaitFor(
          debugMark,
          [](const sim::debug_journal::Line& l) {
            return l.text == L"Cellwarden: ResetOverclockSetting dynamic oc, don't reset";
          },
          kGenerous));
      for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) EXPECT_FALSE(IsNormalStepRequest(e));
    }
    EXPECT_TRUE(WaitForIni(m_localConfig, L"HIGHPERFORMANCE", L"ACOVERCLOCK", c.storedAfter)) << c.ocType;
    EXPECT_TRUE(WaitForIni(m_localConfig, L"ENTERTAINMENT", L"DCDOWNCLOCK", c.storedAfter)) << c.ocType;

    HWND window = testsupport::WaitForWindow(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle, kGenerous);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(agent.WaitExit(kGenerous, nullptr));
  }
  kd::reg::DeleteValue(kd::reg::kBootDelay);
}

TEST_F(AgentProcessTest, RemovalDeletesTheSuiteSchemesAndRestoresTheBatteryMeter) {
  // A machine the suite was installed on: two mode schemes, the Boot
  // scheme, one battery-meter slot showing mode 2, one context-menu entry.
  for (const GUID& scheme : {kd::power::kSchemeMode2, kd::power::kSchemeMode4, kd::power::kSchemeBoot}) {
    GUID target = scheme;
    GUID* created = &target;
    ASSERT_EQ(PowerDuplicateScheme(nullptr, &kd::power::kSchemeBalanced, &created), static_cast<DWORD>(ERROR_SUCCESS));
    if (created != &target) LocalFree(created);
  }
  const kd::reg::Value slot = kd::reg::FlyoutValue(L"381b4222-f694-41f0-9685-ff5bb260df2e");
  ASSERT_TRUE(kd::reg::WriteString(slot, L"78DFEB2F-E5A8-40DD-80B5-D35C5DD37A26", REG_EXPAND_SZ));
  const kd::reg::Value otherSlot = kd::reg::FlyoutValue(L"a1841308-3541-4fab-bc81-f71556f20b4a");
  ASSERT_TRUE(kd::reg::WriteString(otherSlot, L"a1841308-3541-4fab-bc81-f71556f20b4a", REG_EXPAND_SZ));
  const kd::reg::Value menuItem{HKEY_LOCAL_MACHINE,
                                L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\SysTray\\BattMeter\\ContextMenu\\1",
                                L"ItemName"};
  ASSERT_TRUE(kd::reg::WriteString(menuItem, L"Kindlemark Deriri"));
  // The custom settings an agent made, by their GUIDs (the uninstalling
  // process makes none of them), one device switched off, and the
  // battery-saving desktop on: the taskbar auto-hidden by the suite.
  const GUID customSettings[] = {
      kd::power::kSettingModeDetection,
      {0xAF881BA1, 0xC2DD, 0x45B9, {0xA9, 0x19, 0x43, 0x7C, 0xE2, 0x30, 0x35, 0xFE}},
      {0x3D5EE6EF, 0x5C40, 0x4479, {0x82, 0x73, 0x14, 0x89, 0xF1, 0x11, 0x03, 0x36}},
      {0x02875448, 0x9A34, 0x4848, {0xBC, 0x89, 0xDA, 0x47, 0x35, 0x7A, 0xE9, 0x82}},
      {0x9FA3E030, 0x2671, 0x40B5, {0xA6, 0x3B, 0x66, 0x65, 0x5B, 0x9E, 0x39, 0x99}},
      {0x6D77CA8A, 0x4CCA, 0x4BC4, {0xA0, 0xD3, 0x1A, 0xED, 0xED, 0x0C, 0xB1, 0xBA}},
      {0xC078F942, 0xB074, 0x4E57, {0xBD, 0x9C, 0xD6, 0xA9, 0x6A, 0x7D, 0x73, 0x18}},
  };
  for (const GUID& setting : customSettings) {
    ASSERT_EQ(PowerCreateSetting(nullptr, &kd::power::kSubgroupCustom, &setting), static_cast<DWORD>(ERROR_SUCCESS));
  }
  const DWORD present = sim::ReadMachineDword(L"Devices", L"Present", 0);
  ASSERT_NE(present, 0u);
  sim::WriteMachineDword(L"Devices", L"On", present & ~1u);
  APPBARDATA taskbar = {};
  taskbar.cbSize = sizeof(taskbar);
  taskbar.lParam = ABS_AUTOHIDE;
  SHAppBarMessage(ABM_SETSTATE, &taskbar);
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kHideTaskbar, 1));
  // Mode 2 in force: removal gives Windows its Balanced scheme back first.
  ASSERT_EQ(PowerSetActiveScheme(nullptr, &kd::power::kSchemeMode2), static_cast<DWORD>(ERROR_SUCCESS));

  ChildProcess agent;
  ASSERT_TRUE(agent.Start(AgentPath(), L"-ul"));
  DWORD code = 99;
  ASSERT_TRUE(agent.WaitExit(kGenerous, &code));
  EXPECT_EQ(code, 0u);

  for (const GUID& scheme : {kd::power::kSchemeMode2, kd::power::kSchemeMode4, kd::power::kSchemeBoot}) {
    DWORD size = 0;
    EXPECT_NE(PowerReadFriendlyName(nullptr, &scheme, nullptr, nullptr, nullptr, &size),
              static_cast<DWORD>(ERROR_SUCCESS))
        << std::string(kd::GuidToString(scheme).begin(), kd::GuidToString(scheme).end());
  }
  EXPECT_EQ(kd::reg::ReadString(slot).value_or(L""), L"381b4222-f694-41f0-9685-ff5bb260df2e");
  EXPECT_EQ(kd::reg::ReadString(otherSlot).value_or(L""), L"a1841308-3541-4fab-bc81-f71556f20b4a");
  EXPECT_FALSE(kd::reg::ReadString(menuItem).has_value());
  GUID* active = nullptr;
  ASSERT_EQ(PowerGetActiveScheme(nullptr, &active), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(IsEqualGUID(*active, kd::power::kSchemeBalanced));
  LocalFree(active);
  for (const GUID& setting : customSettings) {
    const std::wstring key = std::wstring(L"SYSTEM\\CurrentControlSet\\Control\\Power\\PowerSettings\\") +
                             kd::GuidToBareString(kd::power::kSubgroupCustom) + L"\\" + kd::GuidToBareString(setting);
    kd::UniqueHkey found;
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, found.put()), ERROR_SUCCESS)
        << std::string(key.begin(), key.end());
  }
  EXPECT_EQ(sim::ReadMachineDword(L"Devices", L"On", 0) & present, present);
  EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &taskbar) & ABS_AUTOHIDE, 0u);
  // Nothing of a running agent was created.
  EXPECT_EQ(FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle), nullptr);
}

class AgentWithoutDriverTest : public AgentProcessTest {
 protected:
  AgentWithoutDriverTest() { m_profile = L"no-driver"; }
};

TEST_F(AgentWithoutDriverTest, ShowsBothDriverMessagesThenExitsWithZero) {
  ChildProcess agent;
  ASSERT_TRUE(agent.Start(AgentPath(), L""));
  HWND first = testsupport::WaitForWindow(L"#32770", L"Q5N ERROR", kGenerous);
  ASSERT_NE(first, nullptr);
  wchar_t text[128] = L"";
  EnumChildWindows(
      first,
      [](HWND child, LPARAM out) -> BOOL {
        wchar_t buf[128];
        GetWindowTextW(child, buf, 128);
        if (wcsstr(buf, L"KRV0100")) lstrcpynW(reinterpret_cast<wchar_t*>(out), buf, 128);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L"Can't Open ACPI KRV0100 kernel Mode Driver");
  // The second box comes only after the first is closed.
  EXPECT_EQ(FindWindowW(L"#32770", L"KRV0100 request"), nullptr);
  ASSERT_TRUE(CloseMessageBox(L"Q5N ERROR"));
  ASSERT_TRUE(CloseMessageBox(L"KRV0100 request"));
  DWORD code = 99;
  ASSERT_TRUE(agent.WaitExit(kGenerous, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle), nullptr);
}

TEST_F(AgentWithoutDriverTest, ArgumentsThatOnlyBeginWithUiStartNormally) {
  // A normal start reaches the driver and, without it, its message.
  for (const wchar_t* args : {L"-ui x", L"-uix", L"-u", L"-lid"}) {
    ChildProcess agent;
    ASSERT_TRUE(agent.Start(AgentPath(), args));
    ASSERT_TRUE(CloseMessageBox(L"Q5N ERROR")) << args;
    ASSERT_TRUE(CloseMessageBox(L"KRV0100 request")) << args;
    DWORD code = 99;
    ASSERT_TRUE(agent.WaitExit(kGenerous, &code));
    EXPECT_EQ(code, 0u);
  }
}

TEST_F(AgentProcessTest, UiWithoutARunningAgentExitsAtOnceAndStartsNothing) {
  ChildProcess agent;
  ASSERT_TRUE(agent.Start(AgentPath(), L"-ui"));
  DWORD code = 99;
  ASSERT_TRUE(agent.WaitExit(kGenerous, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(FindWindowW(L"#32770", L"Q5N ERROR"), nullptr);
  EXPECT_EQ(FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle), nullptr);
}

TEST(FatalError, ShowsTheSystemTextThenExitsWithTheCode) {
  ChildProcess probe;
  ASSERT_TRUE(probe.Start(testsupport::BuildDirectory() + L"\\tests\\fatal_error_probe.exe", L"5"));
  HWND box = testsupport::WaitForWindow(L"#32770", L"Error", kGenerous);
  ASSERT_NE(box, nullptr);
  wchar_t text[300] = L"";
  EnumChildWindows(
      box,
      [](HWND child, LPARAM out) -> BOOL {
        wchar_t buf[300];
        GetWindowTextW(child, buf, 300);
        if (wcsstr(buf, L"failed with error")) lstrcpynW(reinterpret_cast<wchar_t*>(out), buf, 300);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(text));
  wchar_t system[256] = L"";
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 5,
                 MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), system, 256, nullptr);
  EXPECT_EQ(std::wstring(text), std::wstring(L"CloseHandle(hMutex) failed with error 5: ") + system);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  DWORD code = 0;
  ASSERT_TRUE(probe.WaitExit(kGenerous, &code));
  EXPECT_EQ(code, 5u);
}

}  // namespace
