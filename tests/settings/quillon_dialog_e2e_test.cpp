// Quillon.exe and Cellwarden.exe (sim flavour) as processes on the virtual
// notebook: the settings dialog driven through its controls as a user
// drives it, seen through its controls, the configuration file, the mode
// schemes and the journal.
#include <gtest/gtest.h>
#include <windows.h>

#include <powrprof.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent_fixture.h"
#include "command_protocol.h"
#include "config_file.h"
#include "debug_journal.h"
#include "firmware_values.h"
#include "journal.h"
#include "machine_profile.h"
#include "mode_table.h"
#include "object_names.h"
#include "power_guids.h"
#include "process_helpers.h"
#include "registry_values.h"
#include "resource.h"
#include "unique_handle.h"

namespace {

using agenttest::kGenerous;
using sim::journal::Entry;
using sim::journal::Mark;

constexpr wchar_t kBoxCaption[] = L"VELK Kindlemark Deriri";
constexpr GUID kBalanced = {0x381B4222, 0xF694, 0x41F0, {0x96, 0x85, 0xFF, 0x5B, 0xB2, 0x60, 0xDF, 0x2E}};

// Firmware mode codes of the modes, as the agent sends them with "SPGS".
const wchar_t* FirmwareCode(int mode) {
  static const wchar_t* const kCodes[] = {L"0x2", L"0x3", L"0x5", L"0x8"};
  return kCodes[mode - 1];
}

template <typename Condition>
bool Eventually(Condition condition) {
  const ULONGLONG deadline = GetTickCount64() + kGenerous;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(50);
  }
}

DWORD SchemeValue(int mode, bool ac, const GUID& subgroup, const GUID& setting) {
  DWORD value = 0xFFFFFFFF;
  const GUID& scheme = kd::modes::FindMode(mode)->scheme;
  if (ac) {
    PowerReadACValueIndex(nullptr, &scheme, &subgroup, &setting, &value);
  } else {
    PowerReadDCValueIndex(nullptr, &scheme, &subgroup, &setting, &value);
  }
  return value;
}

class QuillonDialogTest : public agenttest::ModeAgentTest {
 protected:
  void SetUp() override {
    ModeAgentTest::SetUp();
    Provisioned();
    ASSERT_TRUE(MakeAllSchemes());
    // The programs' debug lines, shown when a case fails.
    ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
    m_debugMark = sim::debug_journal::CurrentMark();
  }

  void TearDown() override {
    if (HasFailure()) {
      for (const sim::debug_journal::Line& line : sim::debug_journal::ReadSince(m_debugMark)) {
        std::printf("%ls\t%ls\n", line.process.c_str(), line.text.c_str());
      }
    }
    testsupport::CancelSettingsProgram(m_quillon, kGenerous);
    ModeAgentTest::TearDown();
  }

  // The agent with the mode's scheme active, then the settings program.
  void StartWithMode(int mode) {
    ASSERT_TRUE(Activate(mode));
    ASSERT_TRUE(Start());
    OpenQuillon();
  }

  void OpenQuillon() {
    m_dialog = testsupport::OpenSettingsProgram(m_quillon, kGenerous);
    ASSERT_NE(m_dialog, nullptr);
  }

  // Returns once the dialog's thread answers (a message sent to it is
  // handled first, a posted one maybe not yet).
  bool Idle() {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(m_dialog, WM_NULL, 0, 0, SMTO_NORMAL, kGenerous, &result) != 0;
  }

  // notebook ui on the dialog, as a person works it with the mouse: the
  // control's line after the action. An action that closes the dialog
  // leaves no line to print.
  std::string Ui(const std::wstring& arguments, bool closes = false) {
    const testsupport::CapturedRun run = testsupport::RunCaptured(
        testsupport::BuildDirectory() + L"\\sim\\notebook\\notebook.exe",
        L"ui \"Kindlemark Deriri\" " + arguments, kGenerous);
    if (!closes) {
      EXPECT_EQ(run.exitCode, 0u) << run.output;
    }
    return run.output;
  }
  void Click(int id, bool closes = false) { Ui(L"click " + std::to_wstring(id), closes); }

  // The agent hands the mode key over to the open dialog.
  void PressModeKey() { PostMessageW(m_window, WM_COMMAND, kd::protocol::ModeHotKeyParam(), 0); }

  HWND Item(int id) const { return GetDlgItem(m_dialog, id); }

  // Returns once the dialog has handled every message posted to it so far:
  // a page click posted after them shows when they are through.
  bool HandledPosted() {
    const bool mains = (SendMessageW(Item(IDC_PAGE_MAINS), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    const int other = mains ? IDC_PAGE_BATTERY : IDC_PAGE_MAINS;
    PostMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(other, BN_CLICKED), reinterpret_cast<LPARAM>(Item(other)));
    return Eventually([&] { return (SendMessageW(Item(other), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; });
  }

  // The mode button the dialog shows pressed; 0 for none or several.
  int PressedMode() const {
    int pressed = 0;
    for (int mode = 1; mode <= 4; ++mode) {
      if ((SendMessageW(Item(IDC_MODE1 + mode - 1), BM_GETSTATE, 0, 0) & BST_PUSHED) == 0) continue;
      if (pressed != 0) return 0;
      pressed = mode;
    }
    return pressed;
  }

  // The index of a list's entry shown, as notebook ui reads it.
  int Selection(int list) {
    const std::string line = Ui(L"read " + std::to_wstring(list));
    const size_t at = line.find(" index=");
    return at == std::string::npos ? -2 : std::atoi(line.c_str() + at + 7);
  }
  void Select(int list, int index) {
    Ui(L"choose " + std::to_wstring(list) + L" #" + std::to_wstring(index));
  }

  std::wstring Ini(const wchar_t* section, const wchar_t* key) { return ReadIni(section, key); }

  // Applications of a mode the agent made since mark.
  int Applications(Mark mark, int mode) { return static_cast<int>(Count(mark, mode)); }
  size_t Count(Mark mark, int mode) {
    size_t n = 0;
    for (const std::wstring& arg : agenttest::FirmwareArgs(mark, L"SPGS")) n += arg == FirmwareCode(mode);
    return n;
  }
  bool WaitForApplication(Mark mark, int mode) {
    return Eventually([&] { return Count(mark, mode) > 0; });
  }

  testsupport::ChildProcess m_quillon;
  HWND m_dialog = nullptr;
  sim::debug_journal::Mark m_debugMark = 0;
};

// Windows' own Balanced scheme at start: the dialog shows Entertainment and
// has the agent apply it.
TEST_F(QuillonDialogTest, ShowsEntertainmentAndAppliesItWhenAWindowsSchemeIsActive) {
  ASSERT_EQ(PowerSetActiveScheme(nullptr, &kBalanced), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_TRUE(Start());
  const Mark mark = sim::journal::CurrentMark();
  OpenQuillon();
  EXPECT_EQ(PressedMode(), 2);
  EXPECT_TRUE(WaitForActivation(mark, kd::modes::kModeEntertainment));
}

// The mode key while the dialog is open: the dialog previews the modes and
// applies the last one two seconds after the last press, or nothing when
// the presses came round to the mode shown.
TEST_F(QuillonDialogTest, PreviewsHotKeyModesAndAppliesOnlyTheLast) {
  StartWithMode(kd::modes::kModeEntertainment);
  struct Case {
    int presses;
    int highlighted;  // after the presses
    int applied;      // 0: nothing
  };
  const Case cases[] = {{4, 2, 0}, {3, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presses);
    const Mark mark = sim::journal::CurrentMark();
    for (int i = 0; i < c.presses; ++i) PressModeKey();
    ASSERT_TRUE(Eventually([&] { return PressedMode() == c.highlighted; }));
    if (c.applied == 0) {
      // Back at the mode shown: the preview is over at once.
      ASSERT_TRUE(AgentIdle());
      ASSERT_TRUE(HandledPosted());
      EXPECT_EQ(PressedMode(), c.highlighted);
      EXPECT_TRUE(IsWindowEnabled(Item(IDC_SAVE)));
      for (int mode = 1; mode <= 4; ++mode) EXPECT_EQ(Applications(mark, mode), 0) << mode;
      continue;
    }
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_SAVE)));  // the edit controls wait for the preview
    ASSERT_TRUE(WaitForApplication(mark, c.applied));
    ASSERT_TRUE(Eventually([&] { return IsWindowEnabled(Item(IDC_SAVE)) != FALSE; }));
    ASSERT_TRUE(AgentIdle());
    for (int mode = 1; mode <= 4; ++mode) EXPECT_EQ(Applications(mark, mode), mode == c.applied ? 1 : 0) << mode;
    EXPECT_EQ(PressedMode(), c.applied);
  }
}

TEST_F(QuillonDialogTest, TheModeKeyOnlyRestoresAMinimisedDialog) {
  StartWithMode(kd::modes::kModeEntertainment);
  Click(IDC_MINIMIZE);
  ASSERT_TRUE(Eventually([&] { return IsIconic(m_dialog) != FALSE; }));
  const Mark mark = sim::journal::CurrentMark();
  PressModeKey();
  ASSERT_TRUE(Eventually([&] { return !IsIconic(m_dialog); }));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(PressedMode(), 2);
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_SAVE)));
  for (int mode = 1; mode <= 4; ++mode) EXPECT_EQ(Applications(mark, mode), 0) << mode;
}

// An edit on one page is still there after a visit to the other page, which
// shows its own stored values meanwhile.
TEST_F(QuillonDialogTest, AnEditSurvivesAPageSwitch) {
  const GUID& scheme = kd::modes::FindMode(3)->scheme;
  ASSERT_EQ(PowerWriteDCValueIndex(nullptr, &scheme, &kd::power::kSubgroupSleep, &kd::power::kSettingSleepAfter, 600),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(PowerWriteACValueIndex(nullptr, &scheme, &kd::power::kSubgroupSleep, &kd::power::kSettingSleepAfter, 0),
            static_cast<DWORD>(ERROR_SUCCESS));
  StartWithMode(kd::modes::kModeQuietOffice);
  Click(IDC_PAGE_BATTERY);
  EXPECT_EQ(Selection(IDC_SLEEP_AFTER), 4);  // "10 minutes"
  Select(IDC_SLEEP_AFTER, 11);               // "2 hours"
  Click(IDC_PAGE_MAINS);
  EXPECT_EQ(Selection(IDC_SLEEP_AFTER), 15);  // "Never"
  Click(IDC_PAGE_BATTERY);
  EXPECT_EQ(Selection(IDC_SLEEP_AFTER), 11);
  // Nothing was written by the visit.
  EXPECT_EQ(SchemeValue(3, false, kd::power::kSubgroupSleep, kd::power::kSettingSleepAfter), 600u);
}

// Save writes the page shown and only it, and always asks the agent to apply
// the mode; OK does the same and closes; Cancel closes without a write.
TEST_F(QuillonDialogTest, SaveOkAndCancel) {
  struct Case {
    int button;
    bool writes;
    bool closes;
  };
  const Case cases[] = {{IDC_SAVE, true, false}, {IDOK, true, true}, {IDCANCEL, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const GUID& scheme = kd::modes::FindMode(2)->scheme;
    for (bool ac : {false, true}) {
      const DWORD rc = ac ? PowerWriteACValueIndex(nullptr, &scheme, &kd::power::kSubgroupDisplay,
                                                   &kd::power::kSettingDisplayOffTime, 300)
                          : PowerWriteDCValueIndex(nullptr, &scheme, &kd::power::kSubgroupDisplay,
                                                   &kd::power::kSettingDisplayOffTime, 300);
      ASSERT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
    }
    if (!m_agent.IsRunning()) {
      ASSERT_TRUE(Activate(2));
      ASSERT_TRUE(Start());
    }
    OpenQuillon();
    Click(IDC_PAGE_BATTERY);
    Select(IDC_DISPLAY_OFF, 8);  // "30 minutes"
    Select(IDC_CPU_CONTROL, 2);
    const Mark mark = sim::journal::CurrentMark();
    Click(c.button, c.closes);
    if (c.closes) {
      ASSERT_TRUE(m_quillon.WaitExit(kGenerous, nullptr));
    } else {
      ASSERT_TRUE(WaitForApplication(mark, 2));
    }
    ASSERT_TRUE(AgentIdle());
    const DWORD dc = SchemeValue(2, false, kd::power::kSubgroupDisplay, kd::power::kSettingDisplayOffTime);
    const DWORD ac = SchemeValue(2, true, kd::power::kSubgroupDisplay, kd::power::kSettingDisplayOffTime);
    EXPECT_EQ(dc, c.writes ? 1800u : 300u);
    EXPECT_EQ(ac, 300u);  // the other page is never written
    EXPECT_EQ(Ini(L"ENTERTAINMENT", L"DCCPU"), c.writes ? L"2" : L"absent");
    EXPECT_EQ(Ini(L"ENTERTAINMENT", L"ACCPU"), L"absent");
    if (c.writes) {
      EXPECT_TRUE(WaitForApplication(mark, 2));
    } else {
      EXPECT_EQ(Applications(mark, 2), 0);
    }
    if (!c.closes) {
      PostMessageW(m_dialog, WM_COMMAND, IDCANCEL, 0);
      ASSERT_TRUE(m_quillon.WaitExit(kGenerous, nullptr));
    }
    DeleteFileW(m_localConfig.c_str());
    Provisioned();
  }
}

// A restart that comes while the user saves: the session's end waits for
// the Save, so afterwards the file holds everything that was in it and the
// page's values, the scheme agrees with it, and the next agent works.
TEST_F(QuillonDialogTest, ARestartDuringASaveLeavesTheSettingsWhole) {
  ModeAgentTest::Ini(L"QUIETOFFICE", L"DCCPU", L"1");
  ModeAgentTest::Ini(L"Q5N", L"AUTOCLOCK", L"0");
  StartWithMode(kd::modes::kModeEntertainment);
  Click(IDC_PAGE_BATTERY);
  Select(IDC_DISPLAY_OFF, 8);  // "30 minutes"
  Select(IDC_CPU_CONTROL, 2);
  const DWORD before = SchemeValue(2, false, kd::power::kSubgroupDisplay, kd::power::kSettingDisplayOffTime);
  testsupport::ChildProcess restart;
  ASSERT_TRUE(restart.Start(testsupport::BuildDirectory() + L"\\sim\\notebook\\notebook.exe", L"restart"));
  PostMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(IDC_SAVE, BN_CLICKED), reinterpret_cast<LPARAM>(Item(IDC_SAVE)));
  DWORD code = 1;
  ASSERT_TRUE(restart.WaitExit(kGenerous * 2, &code));
  ASSERT_EQ(code, 0u);
  ASSERT_TRUE(m_quillon.WaitExit(kGenerous, nullptr));
  ASSERT_TRUE(m_agent.WaitExit(kGenerous, nullptr));

  EXPECT_EQ(Ini(L"Q5N", L"INIT"), L"1");
  EXPECT_EQ(Ini(L"QUIETOFFICE", L"DCCPU"), L"1");
  EXPECT_EQ(Ini(L"Q5N", L"AUTOCLOCK"), L"0");
  // The Save either happened whole before the end or not at all.
  const bool saved = Ini(L"ENTERTAINMENT", L"DCCPU") == L"2";
  EXPECT_EQ(SchemeValue(2, false, kd::power::kSubgroupDisplay, kd::power::kSettingDisplayOffTime),
            saved ? 1800u : before);
  ASSERT_TRUE(Start());
  const Mark next = sim::journal::CurrentMark();
  ASSERT_TRUE(RequestMode(kd::modes::kModeQuietOffice));
  EXPECT_TRUE(WaitForActivation(next, kd::modes::kModeQuietOffice));
}

// Saving with nothing changed still hands the mode to the agent.
TEST_F(QuillonDialogTest, SaveAppliesTheModeEvenWhenNothingChanged) {
  StartWithMode(kd::modes::kModeEntertainment);
  const Mark mark = sim::journal::CurrentMark();
  Click(IDC_SAVE);
  EXPECT_TRUE(WaitForApplication(mark, 2));
}

// A notebook with only a camera and wireless.
class FewDevicesTest : public QuillonDialogTest {
 protected:
  FewDevicesTest() { m_profile = L"few-devices"; }
};

// The devices Hubrix supports, by name in id order; Save writes their keys
// of the page shown and no other.
TEST_F(FewDevicesTest, ListsTheSupportedDevicesAndSavesTheirKeysOnly) {
  StartWithMode(kd::modes::kModeEntertainment);
  HWND list = Item(IDC_DEVICE_LIST);
  ASSERT_NE(list, nullptr);
  // As a person sees it: both ticked, since no key says otherwise.
  const std::string line = Ui(L"read " + std::to_wstring(IDC_DEVICE_LIST));
  EXPECT_NE(line.find("ticked=\"Camera\",\"Wireless\" count=2"), std::string::npos) << line;
  const LPARAM ids[] = {4, 10};
  for (int i = 0; i < 2; ++i) EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, i, 0), ids[i]);

  struct Case {
    int page;
    int allButton;
    const wchar_t* written;
    const wchar_t* other;
  };
  const Case cases[] = {{IDC_PAGE_MAINS, IDC_ENABLE_ALL, L"AC", L"DC"}, {IDC_PAGE_BATTERY, IDC_DISABLE_ALL, L"DC", L"AC"}};
  for (const Case& c : cases) {
    DeleteFileW(m_localConfig.c_str());
    Provisioned();
    Click(c.page);
    Click(c.allButton);
    const Mark mark = sim::journal::CurrentMark();
    Click(IDC_SAVE);
    ASSERT_TRUE(WaitForApplication(mark, 2));
    const std::wstring value = c.allButton == IDC_ENABLE_ALL ? L"1" : L"0";
    for (int device = 0; device < 12; ++device) {
      const bool listed = device == 4 || device == 10;
      const std::wstring key = std::wstring(c.written) + L"Device" + std::to_wstring(device);
      EXPECT_EQ(Ini(L"ENTERTAINMENT", key.c_str()), listed ? value : L"absent") << key.c_str();
      const std::wstring other = std::wstring(c.other) + L"Device" + std::to_wstring(device);
      EXPECT_EQ(Ini(L"ENTERTAINMENT", other.c_str()), L"absent") << other.c_str();
    }
  }
}

// A Zenthra switch whose change needs a restart asks first; Cancel leaves
// the step, the switch and the machine alone and frees the guard.
TEST_F(QuillonDialogTest, ZenthraRestartTypeCancelChangesNothing) {
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_OC_TYPE, 1));
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_DC_TYPE, 0));
  StartWithMode(kd::modes::kModeEntertainment);
  ASSERT_TRUE(IsWindowVisible(Item(IDC_ZENTHRA)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_OSTREL)));
  wchar_t face[32] = L"";
  GetWindowTextW(Item(IDC_ZENTHRA), face, 32);
  EXPECT_STREQ(face, L"Off");

  const Mark mark = sim::journal::CurrentMark();
  PostMessageW(m_dialog, WM_COMMAND, IDC_ZENTHRA, reinterpret_cast<LPARAM>(Item(IDC_ZENTHRA)));
  HWND box = testsupport::WaitForWindow(L"#32770", kBoxCaption, kGenerous);
  ASSERT_NE(box, nullptr);
  // While the box is open the guard is held.
  EXPECT_TRUE(kd::UniqueHandle(OpenMutexW(SYNCHRONIZE, FALSE, kd::names::kMsgDlgMutex)));
  PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(testsupport::WaitForNoWindow(L"#32770", kBoxCaption, kGenerous));
  ASSERT_TRUE(Idle());

  GetWindowTextW(Item(IDC_ZENTHRA), face, 32);
  EXPECT_STREQ(face, L"Off");
  EXPECT_TRUE(agenttest::StepWrites(mark).empty());
  for (const wchar_t* name : {kd::names::kSuspendMutex, kd::names::kMsgDlgMutex}) {
    EXPECT_FALSE(kd::UniqueHandle(OpenMutexW(SYNCHRONIZE, FALSE, name))) << "still open";
  }
  for (const Entry& e : sim::journal::ReadSince(mark)) EXPECT_NE(e.event, L"shutdown-begin");
}

// An Ostrel switch of the shut-down type: OK sets the step and shuts the
// notebook down.
TEST_F(QuillonDialogTest, OstrelShutdownTypeOkShutsTheNotebookDown) {
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_OC_TYPE, 0));
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_DC_TYPE, 5));
  StartWithMode(kd::modes::kModeEntertainment);
  ASSERT_TRUE(IsWindowVisible(Item(IDC_OSTREL)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_ZENTHRA)));

  const Mark mark = sim::journal::CurrentMark();
  PostMessageW(m_dialog, WM_COMMAND, IDC_OSTREL, reinterpret_cast<LPARAM>(Item(IDC_OSTREL)));
  HWND box = testsupport::WaitForWindow(L"#32770", kBoxCaption, kGenerous);
  ASSERT_NE(box, nullptr);
  PostMessageW(box, WM_COMMAND, IDOK, 0);

  Entry done;
  ASSERT_TRUE(sim::journal::WaitFor(
      mark, [](const Entry& e) { return e.component == L"machine" && e.event == L"shutdown-complete"; }, kGenerous,
      &done));
  EXPECT_EQ(done.Get(L"action"), L"shutdown");
  // The deepest downclock step, asked for before the machine went down.
  const std::vector<int> steps = agenttest::StepWrites(mark);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), 5);
  EXPECT_TRUE(m_quillon.WaitExit(kGenerous, nullptr));
}

// After a sleep the firmware may have dropped its step: without a delayed
// start ("BootDelay"), every stored step goes back to "0", and the lists show
// "Off" unless the steps follow automatic control.
TEST_F(QuillonDialogTest, AResumeResetsTheStoredSteps) {
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_OC_TYPE, 0));
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_DC_TYPE, 0));
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_CAPABILITIES, 0x7C));  // with an auto step
  ASSERT_TRUE(Activate(2));
  ASSERT_TRUE(Start());
  struct Case {
    const wchar_t* autoClock;
    int shownAfter;  // entry of the downclock list: 0 "Off", 3 "Auto"
  };
  const Case cases[] = {{L"0", 0}, {L"1", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autoClock);
    ModeAgentTest::Ini(L"Q5N", L"AUTOCLOCK", c.autoClock);
    ModeAgentTest::Ini(L"ENTERTAINMENT", L"ACDOWNCLOCK", L"2");
    ModeAgentTest::Ini(L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"1");
    OpenQuillon();
    ASSERT_TRUE(IsWindowVisible(Item(IDC_DC_LIST)));
    EXPECT_EQ(Selection(IDC_DC_LIST), c.autoClock[0] == L'1' ? 3 : 2);

    testsupport::ChildProcess notebook;
    ASSERT_TRUE(notebook.Start(testsupport::BuildDirectory() + L"\\sim\\notebook\\notebook.exe", L"sleep"));
    DWORD code = 1;
    ASSERT_TRUE(notebook.WaitExit(kGenerous, &code));
    ASSERT_EQ(code, 0u);
    ASSERT_TRUE(Eventually([&] { return Ini(L"ENTERTAINMENT", L"ACDOWNCLOCK") == L"0"; }));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Ini(L"HIGHPERFORMANCE", L"ACOVERCLOCK"), L"0");
    EXPECT_EQ(Ini(L"BATTERYSAVING", L"DCDOWNCLOCK"), L"0");
    EXPECT_EQ(Selection(IDC_DC_LIST), c.shownAfter);

    PostMessageW(m_dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(m_quillon.WaitExit(kGenerous, nullptr));
  }
}

// The rows of the custom settings follow the mode shown, the edition
// (Starter has no desktop to change) and the version (7's Sidebar shows
// gadgets).
TEST_F(QuillonDialogTest, ShowsTheRowsOfTheModeEditionAndVersion) {
  struct Case {
    const wchar_t* profile;
    int mode;
    bool desktop;       // Battery Saving Desktop
    bool sidebar;       // Deactivate Sidebar / Hide Gadget
    bool icons;         // Hide Desktop Icons
    bool presentation;  // Presentation Mode
    const wchar_t* sidebarLabel;
  };
  const Case cases[] = {
      {L"default", 4, true, true, false, false, L"Hide Gadget"},
      {L"starter", 4, false, true, false, false, L"Hide Gadget"},
      {L"vista", 4, true, true, false, false, L"Deactivate Sidebar"},
      {L"default", 3, false, false, true, true, L"Hide Gadget"},
      {L"default", 2, false, false, false, false, L"Hide Gadget"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " on " + std::string(c.profile, c.profile + wcslen(c.profile)));
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    ASSERT_TRUE(MakeAllSchemes());
    ASSERT_TRUE(Activate(c.mode));
    OpenQuillon();
    EXPECT_EQ(PressedMode(), c.mode);
    const struct {
      int label;
      int list;
      bool shown;
    } rows[] = {{IDC_LABEL_BATTERY_DESKTOP, IDC_BATTERY_DESKTOP, c.desktop},
                {IDC_LABEL_HIDE_SIDEBAR, IDC_HIDE_SIDEBAR, c.sidebar},
                {IDC_LABEL_HIDE_ICONS, IDC_HIDE_ICONS, c.icons},
                {IDC_LABEL_PRESENTATION, IDC_PRESENTATION, c.presentation}};
    for (const auto& row : rows) {
      EXPECT_EQ(IsWindowVisible(Item(row.label)) != FALSE, row.shown) << row.label;
      EXPECT_EQ(IsWindowVisible(Item(row.list)) != FALSE, row.shown) << row.list;
    }
    const std::string label = Ui(L"read " + std::to_wstring(IDC_LABEL_HIDE_SIDEBAR));
    const std::wstring text(c.sidebarLabel);
    EXPECT_NE(label.find("text=\"" + std::string(text.begin(), text.end()) + "\""), std::string::npos) << label;
    PostMessageW(m_dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(m_quillon.WaitExit(kGenerous, nullptr));
  }
}

// The dialog follows what the agent does by itself (an HDMI display takes
// High Performance and gives the mode back) and a scheme picked outside
// the suite, with that mode's rows.
TEST_F(QuillonDialogTest, FollowsTheAgentAndSchemesPickedElsewhere) {
  StartWithMode(kd::modes::kModeEntertainment);
  struct Case {
    const char* what;
    std::wstring notebook;  // notebook.exe command; empty: activate the scheme of mode
    int mode;
  };
  const Case cases[] = {{"HDMI plugged in", L"hdmi plug", 1},
                        {"HDMI unplugged", L"hdmi unplug", 2},
                        {"Quiet Office picked in the battery meter", L"", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Mark mark = sim::journal::CurrentMark();
    if (c.notebook.empty()) {
      ASSERT_TRUE(Activate(c.mode));
    } else {
      testsupport::ChildProcess notebook;
      ASSERT_TRUE(notebook.Start(testsupport::BuildDirectory() + L"\\sim\\notebook\\notebook.exe", c.notebook));
      ASSERT_TRUE(notebook.WaitExit(kGenerous, nullptr));
      // The agent applies the mode two seconds later; a scheme picked before
      // that would be overtaken by it.
      ASSERT_TRUE(WaitForActivation(mark, c.mode));
    }
    ASSERT_TRUE(Eventually([&] { return PressedMode() == c.mode; }));
    ASSERT_TRUE(AgentIdle());
    ASSERT_TRUE(HandledPosted());
    EXPECT_EQ(PressedMode(), c.mode);
    // The rows are those of the mode now shown.
    EXPECT_EQ(IsWindowVisible(Item(IDC_HIDE_ICONS)) != FALSE, c.mode == 3);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_SAVE)));
  }
}

// Mains unplugged and plugged in again: the battery line and the page of
// the power source follow.
TEST_F(QuillonDialogTest, TheBatteryLineAndPageFollowThePowerSource) {
  StartWithMode(kd::modes::kModeEntertainment);
  struct Case {
    const wchar_t* command;
    int page;
    const char* line;  // part of the battery line
  };
  const Case cases[] = {{L"mains unplug", IDC_PAGE_BATTERY, "remaining"}, {L"mains plug", IDC_PAGE_MAINS, "100%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    testsupport::ChildProcess notebook;
    ASSERT_TRUE(notebook.Start(testsupport::BuildDirectory() + L"\\sim\\notebook\\notebook.exe", c.command));
    ASSERT_TRUE(notebook.WaitExit(kGenerous, nullptr));
    ASSERT_TRUE(Eventually([&] { return (SendMessageW(Item(c.page), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }));
    ASSERT_TRUE(AgentIdle());
    const std::string line = Ui(L"read " + std::to_wstring(IDC_BATTERY_LINE));
    EXPECT_NE(line.find(c.line), std::string::npos) << line;
    EXPECT_NE(Ui(L"read " + std::to_wstring(c.page)).find("pushed=1"), std::string::npos);
  }
}

// Windows 7 keeps the brightness in the monitor: a Save applies the
// slider's level at once, whatever the page and the power source, and
// writes no scheme value for it.
TEST_F(QuillonDialogTest, SaveOnWindows7SetsTheMonitorsBrightnessAtOnce) {
  StartWithMode(kd::modes::kModeEntertainment);
  const DWORD before =
      SchemeValue(2, false, kd::power::kSubgroupDisplay, kd::power::kSettingDisplayBrightness);
  Click(IDC_PAGE_BATTERY);  // on mains power
  const std::string slider = Ui(L"slide " + std::to_wstring(IDC_BRIGHTNESS) + L" 4");
  EXPECT_NE(slider.find("pos=4 min=0 max=10"), std::string::npos) << slider;  // levels 0, 10, ... 100
  const Mark mark = sim::journal::CurrentMark();
  Click(IDC_SAVE);
  ASSERT_TRUE(WaitForApplication(mark, 2));
  EXPECT_EQ(sim::ReadMachineDword(L"Display", L"Brightness", 0), 40u);
  EXPECT_EQ(SchemeValue(2, false, kd::power::kSubgroupDisplay, kd::power::kSettingDisplayBrightness), before);
}

// A Zenthra switch whose change takes effect at once (type 2): no box, the
// step follows each click, the face and "TURBO" with it, and the machine
// stays up.
TEST_F(QuillonDialogTest, ZenthraAtOnceTypeSwitchesWithoutABox) {
  StartWithMode(kd::modes::kModeEntertainment);  // the default notebook: OC type 2, two steps
  ASSERT_TRUE(IsWindowVisible(Item(IDC_ZENTHRA)));
  struct Case {
    int step;  // firmware step index asked for: 3 the second overclock step, 1 normal
    const char* face;
    const wchar_t* turbo;
  };
  const Case cases[] = {{3, "text=\"Turbo\"", L"1"}, {1, "text=\"Off\"", L"0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const Mark mark = sim::journal::CurrentMark();
    Click(IDC_ZENTHRA);
    ASSERT_TRUE(sim::journal::WaitFor(mark, [&](const Entry& e) { return agenttest::IsStepWrite(e, c.step); },
                                      kGenerous));
    EXPECT_EQ(FindWindowW(L"#32770", kBoxCaption), nullptr);
    EXPECT_NE(Ui(L"read " + std::to_wstring(IDC_ZENTHRA)).find(c.face), std::string::npos);
    EXPECT_EQ(Ini(L"Q5N", L"TURBO"), c.turbo);
    for (const Entry& e : sim::journal::ReadSince(mark)) EXPECT_NE(e.event, L"shutdown-begin");
  }
}

}  // namespace
