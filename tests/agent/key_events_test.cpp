// The agent's answers to the notebook's keys and plugs besides the mode
// key: HDMI, the boost key for each firmware step type and the
// switchable-graphics key, with their confirmation dialogs answered as a
// user answers them.
#include <gtest/gtest.h>
#include <windows.h>

#include <powrprof.h>

#include <string>
#include <vector>

#include "agent_fixture.h"
#include "command_protocol.h"
#include "debug_journal.h"
#include "machine_profile.h"
#include "mode_table.h"
#include "object_names.h"
#include "power_guids.h"
#include "registry_values.h"

namespace {

using agenttest::Entry;
using agenttest::FirmwareArgs;
using agenttest::GuidName;
using agenttest::kGenerous;
using agenttest::Mark;
using agenttest::NoticeCodes;
using agenttest::StepWrites;

constexpr WPARAM kBoostKey = 112;
constexpr WPARAM kGraphicsKey = 180;
constexpr WPARAM kHdmiPlugged = 202;
constexpr WPARAM kHdmiUnplugged = 203;
constexpr int kDontShowAgain = 1007;
constexpr wchar_t kGraphicsTitle[] = L"VELK Q5N Deriri Switch";
constexpr wchar_t kStepTitle[] = L"VELK Kindlemark Deriri";

std::wstring DialogText(HWND dialog) {
  wchar_t text[1024] = L"";
  GetWindowTextW(GetDlgItem(dialog, -1), text, 1024);
  return text;
}

// The dialog of that title once it shows its text (it is found as soon as
// it exists, before it has set its texts).
HWND WaitForDialog(const wchar_t* title) {
  const ULONGLONG deadline = GetTickCount64() + kGenerous;
  while (GetTickCount64() < deadline) {
    HWND dialog = FindWindowW(L"#32770", title);
    if (dialog && !DialogText(dialog).empty()) return dialog;
    Sleep(50);
  }
  return nullptr;
}

// Top-level dialogs of that title, as a user sees them on the desktop.
int CountDialogs(const wchar_t* title) {
  int count = 0;
  HWND after = nullptr;
  while ((after = FindWindowExW(nullptr, after, L"#32770", title)) != nullptr) ++count;
  return count;
}

// Clicks a button of the dialog as a user does.
void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

class KeyEventsTest : public agenttest::ModeAgentTest {
 protected:
  void SetUp() override {
    ModeAgentTest::SetUp();
    ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
    for (const kd::reg::Value* v : kSuppression) kd::reg::DeleteValue(*v);
  }
  void TearDown() override {
    ModeAgentTest::TearDown();
    for (const kd::reg::Value* v : kSuppression) kd::reg::DeleteValue(*v);
  }

  // A notebook in mode 2 whose firmware has the step types given, the
  // agent and the notice program running.
  void StartInModeTwo(DWORD ocType, DWORD dcType) {
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"OcType", ocType));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"DcType", dcType));
    ASSERT_TRUE(MakeAllSchemes());
    ASSERT_TRUE(Activate(kd::modes::kModeEntertainment));
    Provisioned();
    ASSERT_TRUE(StartNotices());
    ASSERT_TRUE(Start());
  }

  bool Key(WPARAM code) {
    return PostMessageW(m_window, RegisterWindowMessageW(kd::names::kHotkeyMessage), code, 0) != 0;
  }
  bool WaitForDebugLine(sim::debug_journal::Mark mark, const std::wstring& text) {
    return sim::debug_journal::WaitFor(
        mark, [&](const sim::debug_journal::Line& l) { return l.text == text; }, kGenerous);
  }
  int CountDebugLines(sim::debug_journal::Mark mark, const std::wstring& text) {
    int n = 0;
    for (const sim::debug_journal::Line& l : sim::debug_journal::ReadSince(mark)) n += l.text == text;
    return n;
  }
  bool WaitForStepNotice(Mark mark, const wchar_t* code) {
    return sim::journal::WaitFor(
        mark,
        [code](const Entry& e) {
          return e.component == L"osd" && e.event == L"command" && e.Get(L"notice") == L"step" &&
                 e.Get(L"code") == code;
        },
        kGenerous);
  }

  static inline const kd::reg::Value* const kSuppression[] = {
      &kd::reg::kDontShowRareroMsg, &kd::reg::kDontShowZenthraMsg, &kd::reg::kDontShowQuoviMsg};
};

TEST_F(KeyEventsTest, HdmiSwitchesToHighPerformanceAndBackUnlessAlreadyThere) {
  struct Case {
    int startMode;
    int modeAfterKey;                // the mode key's mode afterwards
    std::vector<std::wstring> codes;  // mode notices: plug, unplug, then the mode key
  };
  const Case cases[] = {
      {kd::modes::kModeEntertainment, kd::modes::kModeQuietOffice, {L"2", L"3", L"5"}},
      {kd::modes::kModeHighPerformance, kd::modes::kModeEntertainment, {L"3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startMode);
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    DeleteFileW(m_localConfig.c_str());
    ASSERT_TRUE(MakeAllSchemes());
    ASSERT_TRUE(Activate(c.startMode));
    Provisioned();
    ASSERT_TRUE(StartNotices());
    ASSERT_TRUE(Start());
    const Mark start = sim::journal::CurrentMark();
    const sim::debug_journal::Mark debugMark = sim::debug_journal::CurrentMark();
    const bool switches = c.codes.size() > 1;

    Mark mark = sim::journal::CurrentMark();
    ASSERT_TRUE(Key(kHdmiPlugged));
    ASSERT_TRUE(WaitForDebugLine(debugMark, L"Cellwarden: HDMI plugged in message"));
    if (switches) {
      EXPECT_TRUE(WaitForActivation(mark, kd::modes::kModeHighPerformance));
      EXPECT_EQ(FirmwareArgs(mark, L"SPGS"), std::vector<std::wstring>{L"0x2"});
    }
    mark = sim::journal::CurrentMark();
    ASSERT_TRUE(Key(kHdmiUnplugged));
    ASSERT_TRUE(WaitForDebugLine(debugMark, L"Cellwarden: HDMI unplugged message"));
    if (switches) {
      EXPECT_TRUE(WaitForActivation(mark, c.startMode));
    }

    // The mode key's application is the only one when HDMI did nothing.
    mark = sim::journal::CurrentMark();
    ASSERT_TRUE(PressModeKeyUntilTaken());
    ASSERT_TRUE(WaitForActivation(mark, c.modeAfterKey));
    ASSERT_TRUE(AgentIdle());
    EXPECT_EQ(CountDebugLines(debugMark, L"Cellwarden: wait 2 seconds"), static_cast<int>(c.codes.size()));
    EXPECT_TRUE(sim::journal::WaitFor(
        start, [&](const Entry&) { return NoticeCodes(start, L"mode").size() >= c.codes.size(); }, kGenerous));
    EXPECT_EQ(NoticeCodes(start, L"mode"), c.codes);
    ASSERT_TRUE(CloseAgent());
  }
}

TEST_F(KeyEventsTest, BoostTypeFiveEntersHighPerformanceWithEveryOverclockStepAndReturns) {
  StartInModeTwo(5, 0);
  Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(Key(kBoostKey));
  ASSERT_TRUE(WaitForActivation(mark, kd::modes::kModeHighPerformance));
  // Both power sources' overclock keys hold the step count, and the step
  // is set at once.
  EXPECT_EQ(ReadIni(L"HIGHPERFORMANCE", L"ACOVERCLOCK"), L"2");
  EXPECT_EQ(ReadIni(L"HIGHPERFORMANCE", L"DCOVERCLOCK"), L"2");
  EXPECT_EQ(StepWrites(mark), std::vector<int>{3});
  EXPECT_TRUE(sim::journal::WaitFor(
      mark, [&](const Entry&) { return !NoticeCodes(mark, L"mode").empty(); }, kGenerous));
  EXPECT_EQ(NoticeCodes(mark, L"mode"), std::vector<std::wstring>{L"33"});  // the boost notice

  mark = sim::journal::CurrentMark();
  ASSERT_TRUE(Key(kBoostKey));
  ASSERT_TRUE(WaitForActivation(mark, kd::modes::kModeEntertainment));
  EXPECT_EQ(ReadIni(L"HIGHPERFORMANCE", L"ACOVERCLOCK"), L"0");
  EXPECT_EQ(ReadIni(L"HIGHPERFORMANCE", L"DCOVERCLOCK"), L"0");
  EXPECT_EQ(StepWrites(mark), std::vector<int>{1});
  EXPECT_EQ(FirmwareArgs(mark, L"SPGS"), std::vector<std::wstring>{L"0x3"});
}

TEST_F(KeyEventsTest, BoostTypeTwoTogglesTheOverclockStep) {
  StartInModeTwo(2, 0);
  struct Press {
    const wchar_t* notice;
    int step;
  };
  // The firmware starts at its normal step: the first press turns it on.
  const Press presses[] = {{L"33", 3}, {L"34", 1}};
  for (const Press& p : presses) {
    SCOPED_TRACE(p.notice);
    const Mark mark = sim::journal::CurrentMark();
    ASSERT_TRUE(Key(kBoostKey));
    EXPECT_TRUE(sim::journal::WaitFor(
        mark, [&](const Entry& e) { return agenttest::IsStepWrite(e, p.step); }, kGenerous));
    EXPECT_TRUE(sim::journal::WaitFor(
        mark, [&](const Entry&) { return !NoticeCodes(mark, L"mode").empty(); }, kGenerous));
    EXPECT_EQ(NoticeCodes(mark, L"mode"), std::vector<std::wstring>{p.notice});
  }
}

TEST_F(KeyEventsTest, ZenthraAsksOnceWithinTwoSecondsAndNotAtAllWhenSuppressed) {
  // Type 3: the step takes effect in S3; the dialog says to wait.
  StartInModeTwo(3, 0);
  Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(Key(kBoostKey));
  HWND dialog = WaitForDialog(kStepTitle);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(DialogText(dialog).find(L"Please wait a few seconds for the boost"), std::wstring::npos);
  Click(dialog, IDOK);
  // A second press at once is taken as agreed: the boost goes off again
  // without a dialog, and the step never changes.
  ASSERT_TRUE(Key(kBoostKey));
  ASSERT_TRUE(WaitForStepNotice(mark, L"1"));
  ASSERT_TRUE(WaitForStepNotice(mark, L"0"));
  EXPECT_EQ(CountDialogs(kStepTitle), 0);
  ASSERT_TRUE(AgentIdle());

  // Suppressed: no dialog, the step is set and the notebook sleeps in S3.
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kDontShowZenthraMsg, 1));
  Sleep(2500);  // past the re-prompt window, so only the suppression accepts
  mark = sim::journal::CurrentMark();
  ASSERT_TRUE(Key(kBoostKey));
  ASSERT_TRUE(WaitForStepNotice(mark, L"1"));
  EXPECT_TRUE(sim::journal::WaitFor(
      mark, [](const Entry& e) { return e.event == L"SetSuspendState" && e.Get(L"state") == L"S3"; }, kGenerous));
  EXPECT_TRUE(sim::journal::WaitFor(
      mark, [](const Entry& e) { return e.component == L"firmware" && e.event == L"step" && e.Get(L"step") == L"3"; },
      kGenerous));
  EXPECT_EQ(StepWrites(mark), std::vector<int>{3});
}

// Downclock type 5 takes effect after a shut-down: the agent asks, sets the
// step and shuts the notebook down itself.
TEST_F(KeyEventsTest, QuoviTypeFiveAsksSetsTheStepAndShutsDown) {
  StartInModeTwo(0, 5);
  const Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(Key(kBoostKey));
  HWND dialog = WaitForDialog(kStepTitle);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(DialogText(dialog).find(L"save more battery power"), std::wstring::npos);
  Click(dialog, IDOK);
  ASSERT_TRUE(WaitForStepNotice(mark, L"3"));
  ASSERT_TRUE(sim::journal::WaitFor(
      mark,
      [](const Entry& e) {
        return e.component == L"machine" && e.event == L"shutdown-complete" && e.Get(L"result") == L"started";
      },
      kGenerous));
  // The second downclock step was left for the shut-down, which applied it.
  EXPECT_EQ(StepWrites(mark), std::vector<int>{5});
  EXPECT_EQ(sim::ReadMachineDword(L"Firmware", L"Step", 0), 5u);
  EXPECT_EQ(sim::ReadMachineDword(L"PowerActions", L"LastShutdownReason", 0), 0x80020000u);
  EXPECT_FALSE(m_agent.IsRunning());
}

TEST_F(KeyEventsTest, SecondGraphicsKeyFlashesTheOpenDialogAndOkWritesEveryScheme) {
  ASSERT_TRUE(MakeAllSchemes());
  // Discrete graphics in the active scheme at start.
  using namespace kd::power;
  const GUID& graphics = kSettingSwitchableGraphics;
  ASSERT_EQ(PowerWriteACValueIndex(nullptr, &kSchemeMode2, &kSubgroupSwitchableGraphics, &graphics, 1),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(PowerWriteDCValueIndex(nullptr, &kSchemeMode2, &kSubgroupSwitchableGraphics, &graphics, 1),
            static_cast<DWORD>(ERROR_SUCCESS));
  StartInModeTwo(2, 0);

  const Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(Key(kGraphicsKey));
  HWND dialog = WaitForDialog(kGraphicsTitle);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(DialogText(dialog).find(L"Auto-Detect"), std::wstring::npos);
  ASSERT_TRUE(Key(kGraphicsKey));
  // The second press brings the open dialog to the front.
  const ULONGLONG deadline = GetTickCount64() + kGenerous;
  while ((GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0 && GetTickCount64() < deadline) Sleep(50);
  EXPECT_NE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  ASSERT_TRUE(AgentIdle());
  EXPECT_EQ(CountDialogs(kGraphicsTitle), 1);
  EXPECT_TRUE(NoticeCodes(mark, L"mode").empty());

  Click(dialog, kDontShowAgain);
  Click(dialog, IDOK);
  EXPECT_TRUE(sim::journal::WaitFor(
      mark, [&](const Entry&) { return !NoticeCodes(mark, L"mode").empty(); }, kGenerous));
  EXPECT_EQ(NoticeCodes(mark, L"mode"), std::vector<std::wstring>{L"46"});
  EXPECT_EQ(kd::reg::ReadDword(kd::reg::kDontShowRareroMsg).value_or(0), 1u);
  // Power detection in every scheme: graphics card on mains only.
  const std::wstring activeScheme = GuidName(kSchemeMode2);
  ASSERT_TRUE(sim::journal::WaitFor(
      mark,
      [&](const Entry& e) {
        return e.pid == m_agent.id() && e.event == L"PowerSetActiveScheme" && e.Get(L"scheme") == activeScheme;
      },
      kGenerous));
  for (const GUID& scheme : {kSchemeBalanced, kSchemePowerSaver, kSchemeMode1, kSchemeMode2, kSchemeMode4}) {
    DWORD ac = 9;
    DWORD dc = 9;
    PowerReadACValueIndex(nullptr, &scheme, &kSubgroupSwitchableGraphics, &kSettingSwitchableGraphics, &ac);
    PowerReadDCValueIndex(nullptr, &scheme, &kSubgroupSwitchableGraphics, &kSettingSwitchableGraphics, &dc);
    EXPECT_EQ(ac, 1u) << GuidName(scheme);
    EXPECT_EQ(dc, 0u) << GuidName(scheme);
  }
}

}  // namespace
