// What the agent does around sleeps and the end of the session: the
// resume, the overclock reset, the wake-up password and hybrid-sleep memos,
// the S1 policy requests of the gadget and the Boot scheme for the next
// start.
#include <gtest/gtest.h>
#include <windows.h>

#include <powrprof.h>

#include <string>
#include <vector>

#include "agent_fixture.h"
#include "debug_journal.h"
#include "guid_text.h"
#include "machine_profile.h"
#include "mode_table.h"
#include "object_names.h"
#include "power_guids.h"
#include "registry_values.h"
#include "unique_handle.h"

namespace {

using agenttest::ActiveScheme;
using agenttest::Entry;
using agenttest::FirmwareArgs;
using agenttest::GuidName;
using agenttest::kGenerous;
using agenttest::Mark;
using agenttest::StepWrites;

// The returned status is not checked. The struct starts zeroed, so after a failed call MinSleep
// and MaxSleep compare as zero rather than as any sleep state the tests expect.
ADMINISTRATOR_POWER_POLICY AdminPolicy() {
  ADMINISTRATOR_POWER_POLICY p{};
  CallNtPowerInformation(AdministratorPowerPolicy, nullptr, 0, &p, sizeof(p));
  return p;
}

// The value starts at 0xFFFF, so a read that leaves it untouched matches none of the expected
// values 0, 1, 1234 or 567.
DWORD ReadValue(bool ac, const GUID& scheme, const GUID& subgroup, const GUID& setting) {
  DWORD value = 0xFFFF;
  if (ac) {
    PowerReadACValueIndex(nullptr, &scheme, &subgroup, &setting, &value);
  } else {
    PowerReadDCValueIndex(nullptr, &scheme, &subgroup, &setting, &value);
  }
  return value;
}

// Writes the same index to both the AC and the DC side. The results are not checked, so a failed
// write only shows later, as a mismatch when the value is read back.
void WriteBoth(const GUID& scheme, const GUID& subgroup, const GUID& setting, DWORD value) {
  PowerWriteACValueIndex(nullptr, &scheme, &subgroup, &setting, value);
  PowerWriteDCValueIndex(nullptr, &scheme, &subgroup, &setting, value);
}

class PowerEventsTest : public agenttest::ModeAgentTest {
 protected:
  void SetUp() override {
    ModeAgentTest::SetUp();
    ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
    // Memos are cleared both before and after each test, so values left by an earlier or failed
    // test cannot steer the agent's next start or resume.
    ClearMemos();
  }
  void TearDown() override {
    ModeAgentTest::TearDown();
    ClearMemos();
  }
  // These six values are the ones the agent keeps between a suspend and the following resume. The
  // tests below expect a resume to delete them.
  static void ClearMemos() {
    for (const kd::reg::Value* v :
         {&kd::reg::kPasswordOnWakeupAcDisabled, &kd::reg::kPasswordOnWakeupDcDisabled, &kd::reg::kRestoreSleepAc,
          &kd::reg::kRestoreSleepDc, &kd::reg::kInformBiosWhenResumed, &kd::reg::kDontShowZenthraMsg}) {
      kd::reg::DeleteValue(*v);
    }
  }

  // The firmware's overclock and downclock types are written before the schemes are made and the
  // agent starts, so the agent finds them already set at its start.
  void StartIn(int mode, DWORD ocType, DWORD dcType) {
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"OcType", ocType));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"DcType", dcType));
    ASSERT_TRUE(MakeAllSchemes());
    ASSERT_TRUE(Activate(mode));
    Provisioned();
    ASSERT_TRUE(Start());
  }
  // The machine sleeps at this program's request; the agent has handled
  // the broadcasts when it returns.
  bool Sleep() { return SetSuspendState(FALSE, FALSE, FALSE) && AgentIdle(); }
  // Matches whole lines exactly, not substrings, and only lines written after the mark.
  bool HasDebugLine(sim::debug_journal::Mark mark, const std::wstring& text) {
    for (const sim::debug_journal::Line& l : sim::debug_journal::ReadSince(mark)) {
      if (l.text == text) return true;
    }
    return false;
  }
};

TEST_F(PowerEventsTest, ResumeReappliesTheModeUnlessTheSettingsProgramHoldsTheSuspendMutex) {
  StartIn(kd::modes::kModeQuietOffice, 0, 0);
  // With ACCPU1 at 4, the resume is expected to log "PSTC (resume), 4" and to send PSTC 0x4.
  Ini(L"QUIETOFFICE", L"ACCPU", L"1");
  Ini(L"QUIETOFFICE", L"ACCPU1", L"4");
  // In the held round, this thread owns the suspend mutex. The UniqueHandle closes it at the end
  // of that round, so the second round sleeps with no holder.
  for (bool held : {true, false}) {
    SCOPED_TRACE(held);
    kd::UniqueHandle mutex;
    if (held) mutex.reset(CreateMutexW(nullptr, TRUE, kd::names::kSuspendMutex));
    const Mark mark = sim::journal::CurrentMark();
    const sim::debug_journal::Mark debugMark = sim::debug_journal::CurrentMark();
    ASSERT_TRUE(Sleep());
    if (held) {
      EXPECT_FALSE(HasDebugLine(debugMark, L"Cellwarden: resume"));
      EXPECT_TRUE(FirmwareArgs(mark, L"SPGS").empty());
    } else {
      EXPECT_TRUE(HasDebugLine(debugMark, L"Cellwarden: resume"));
      EXPECT_TRUE(HasDebugLine(debugMark, L"Cellwarden: PSTC (resume), 4"));
      EXPECT_EQ(FirmwareArgs(mark, L"SPGS"), std::vector<std::wstring>{L"0x5"});
      EXPECT_EQ(FirmwareArgs(mark, L"PSTC"), std::vector<std::wstring>{L"0x4"});
      // The scheme stays as it is: nothing activated.
      EXPECT_TRUE(agenttest::PowerCalls(mark, m_agent.id(), L"PowerSetActiveScheme").empty());
    }
  }
}

// Both rounds reset the machine and delete the local configuration first, so the steps stored by
// the suspend round do not carry into the session-end round.
TEST_F(PowerEventsTest, SuspendAndSessionEndForgetTheStoredStepsAndReturnToNormal) {
  for (const wchar_t* event : {L"suspend", L"session end"}) {
    SCOPED_TRACE(event);
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    DeleteFileW(m_localConfig.c_str());
    StartIn(kd::modes::kModeHighPerformance, 0, 0);
    Ini(L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"2");
    Ini(L"QUIETOFFICE", L"DCDOWNCLOCK", L"1");
    ASSERT_TRUE(RequestMode(kd::modes::kModeHighPerformance));
    // With ACOVERCLOCK at 2, requesting High Performance leaves the firmware at step 3. This makes
    // the later write of step 1 a visible change.
    ASSERT_EQ(sim::ReadMachineDword(L"Firmware", L"Step", 0), 3u);

    const Mark mark = sim::journal::CurrentMark();
    if (std::wstring(event) == L"suspend") {
      ASSERT_TRUE(SetSuspendState(FALSE, FALSE, FALSE));
    } else {
      DWORD_PTR answer = 0;
      // The agent must answer TRUE to the query so that it does not hold up the session end. Only
      // WM_ENDSESSION with wParam TRUE then makes it exit, with code 0.
      ASSERT_TRUE(SendMessageTimeoutW(m_window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, kGenerous, &answer));
      EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
      SendMessageTimeoutW(m_window, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, kGenerous, &answer);
      DWORD code = 1;
      ASSERT_TRUE(m_agent.WaitExit(kGenerous, &code));
      EXPECT_EQ(code, 0u);
    }
    // The normal step went to the firmware before the sleep or the end.
    ASSERT_TRUE(sim::journal::WaitFor(mark, [](const Entry& e) { return agenttest::IsStepWrite(e, 1); }, kGenerous));
    // DCOVERCLOCK was never written by the test, yet it must also read "0". Every stored step is
    // reset, not just the ones set.
    EXPECT_EQ(ReadIni(L"HIGHPERFORMANCE", L"ACOVERCLOCK"), L"0");
    EXPECT_EQ(ReadIni(L"HIGHPERFORMANCE", L"DCOVERCLOCK"), L"0");
    EXPECT_EQ(ReadIni(L"QUIETOFFICE", L"DCDOWNCLOCK"), L"0");
    // After a suspend the agent is still running and must be closed. After the session end it has
    // already exited.
    if (m_agent.IsRunning()) {
      ASSERT_TRUE(CloseAgent());
    }
  }
}

TEST_F(PowerEventsTest, GadgetSuspendMessagePreparesTheResumeAndTheResumeRestoresIt) {
  using namespace kd::power;
  ASSERT_TRUE(MakeAllSchemes());
  WriteBoth(kSchemeMode2, kSubgroupNone, kSettingRequirePassword, 1);
  StartIn(kd::modes::kModeEntertainment, 2, 0);

  DWORD_PTR answer = 0;
  // On the gadget's suspend message, the agent clears the wake-up password on both the AC and the
  // DC side. It also stores three memos: two for the password and one for telling the firmware
  // about the resume.
  ASSERT_TRUE(SendMessageTimeoutW(m_window, RegisterWindowMessageW(kd::names::kZenthraSuspendMessage), 0, 0,
                                  SMTO_NORMAL, kGenerous, &answer));
  for (bool ac : {true, false}) {
    EXPECT_EQ(ReadValue(ac, kSchemeMode2, kSubgroupNone, kSettingRequirePassword), 0u) << ac;
  }
  EXPECT_EQ(kd::reg::ReadDword(kd::reg::kPasswordOnWakeupAcDisabled).value_or(0), 1u);
  EXPECT_EQ(kd::reg::ReadDword(kd::reg::kPasswordOnWakeupDcDisabled).value_or(0), 1u);
  EXPECT_EQ(kd::reg::ReadDword(kd::reg::kInformBiosWhenResumed).value_or(0), 1u);

  const DWORD noticesBefore = sim::ReadMachineDword(L"Firmware", L"ResumeNotices", 0);
  // The resume puts the password back to 1 and deletes all three memos. It also raises the
  // firmware's ResumeNotices count by exactly one.
  ASSERT_TRUE(Sleep());
  for (bool ac : {true, false}) {
    EXPECT_EQ(ReadValue(ac, kSchemeMode2, kSubgroupNone, kSettingRequirePassword), 1u) << ac;
  }
  EXPECT_FALSE(kd::reg::ReadDword(kd::reg::kPasswordOnWakeupAcDisabled).has_value());
  EXPECT_FALSE(kd::reg::ReadDword(kd::reg::kPasswordOnWakeupDcDisabled).has_value());
  EXPECT_FALSE(kd::reg::ReadDword(kd::reg::kInformBiosWhenResumed).has_value());
  EXPECT_EQ(sim::ReadMachineDword(L"Firmware", L"ResumeNotices", 0), noticesBefore + 1);

  // A second resume has nothing left to restore or to tell.
  const Mark mark = sim::journal::CurrentMark();
  // With the memos gone, this sleep leaves the notice count unchanged and activates no scheme.
  ASSERT_TRUE(Sleep());
  EXPECT_EQ(sim::ReadMachineDword(L"Firmware", L"ResumeNotices", 0), noticesBefore + 1);
  EXPECT_TRUE(agenttest::PowerCalls(mark, m_agent.id(), L"PowerSetActiveScheme").empty());
}

TEST_F(PowerEventsTest, SleepPolicyMessagesSetS1AndRestoreS3) {
  StartIn(kd::modes::kModeEntertainment, 2, 0);
  const UINT message = RegisterWindowMessageW(kd::names::kSleepPolicyMessage);
  DWORD_PTR answer = 0;
  struct Case {
    WPARAM request;
    SYSTEM_POWER_STATE min, max;
    const wchar_t* line;
  };
  // The cases run in order. Wparam 7 follows the S3 case, so expecting S3 there checks that an
  // unknown request leaves the last policy in place.
  const Case cases[] = {
      {1, PowerSystemSleeping1, PowerSystemSleeping1, L"Cellwarden: WM_SETSLEEPPOLICY_MESSAGE - S1 succeed."},
      {3, PowerSystemSleeping3, PowerSystemSleeping3, L"Cellwarden: WM_SETSLEEPPOLICY_MESSAGE - S3 succeed."},
      {7, PowerSystemSleeping3, PowerSystemSleeping3, L"Cellwarden: WM_SETSLEEPPOLICY_MESSAGE - unknown wparam !!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const sim::debug_journal::Mark debugMark = sim::debug_journal::CurrentMark();
    ASSERT_TRUE(SendMessageTimeoutW(m_window, message, c.request, 0, SMTO_NORMAL, kGenerous, &answer));
    EXPECT_TRUE(HasDebugLine(debugMark, c.line));
    const ADMINISTRATOR_POWER_POLICY p = AdminPolicy();
    EXPECT_EQ(p.MinSleep, c.min);
    EXPECT_EQ(p.MaxSleep, c.max);
  }
  // The settings program holds the component longer than the agent waits.
  kd::UniqueHandle event(CreateEventW(nullptr, TRUE, TRUE, kd::names::kSleepPolicyEvent));
  // The event is created signalled and then reset. A reset event makes the agent's wait for it run
  // out, so its S3 request logs failure.
  ASSERT_TRUE(ResetEvent(event.get()));
  const sim::debug_journal::Mark debugMark = sim::debug_journal::CurrentMark();
  ASSERT_TRUE(SendMessageTimeoutW(m_window, message, 3, 0, SMTO_NORMAL, kGenerous, &answer));
  EXPECT_TRUE(HasDebugLine(debugMark, L"Cellwarden: WM_SETSLEEPPOLICY_MESSAGE - S3 failed !!!"));
  // The event is set again so that it is not left unsignalled for anything that waits on it while
  // the handle lives.
  SetEvent(event.get());
}

TEST_F(PowerEventsTest, ZenthraTypeFourSleepsInS1AndTheResumeRestoresS3AndHybridSleep) {
  using namespace kd::power;
  ASSERT_TRUE(MakeAllSchemes());
  WriteBoth(kSchemeMode2, kSubgroupSleep, kSettingDeririSleep, 1);
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kDontShowZenthraMsg, 1));
  // "dynamic": overclock type 4 (S1), downclock type 3, every step.
  ASSERT_TRUE(sim::ResetMachine(L"dynamic"));
  ASSERT_TRUE(MakeAllSchemes());
  WriteBoth(kSchemeMode2, kSubgroupSleep, kSettingDeririSleep, 1);
  ASSERT_TRUE(Activate(kd::modes::kModeEntertainment));
  Provisioned();
  ASSERT_TRUE(Start());

  const Mark mark = sim::journal::CurrentMark();
  // The message is posted rather than sent, so this thread does not wait while the agent puts the
  // machine into S1. The journal wait below watches for the resume instead.
  ASSERT_TRUE(PostMessageW(m_window, RegisterWindowMessageW(kd::names::kHotkeyMessage), 112, 0));
  ASSERT_TRUE(sim::journal::WaitFor(
      mark, [](const Entry& e) { return e.event == L"resumed" && e.Get(L"from") == L"S1"; }, kGenerous));
  // The resume work runs once the agent takes messages again.
  ASSERT_TRUE(sim::debug_journal::WaitFor(
      0, [](const sim::debug_journal::Line& l) { return l.text == L"Cellwarden: restore S3 success====="; },
      kGenerous));
  // The resume writes only one step, 3, and leaves the firmware there. The S3 policy and the
  // hybrid-sleep value of 1 come back, and the three memos are deleted.
  EXPECT_EQ(StepWrites(mark), std::vector<int>{3});
  EXPECT_EQ(sim::ReadMachineDword(L"Firmware", L"Step", 0), 3u);
  const ADMINISTRATOR_POWER_POLICY p = AdminPolicy();
  EXPECT_EQ(p.MinSleep, PowerSystemSleeping3);
  EXPECT_EQ(p.MaxSleep, PowerSystemSleeping3);
  for (bool ac : {true, false}) {
    EXPECT_EQ(ReadValue(ac, kSchemeMode2, kSubgroupSleep, kSettingDeririSleep), 1u) << ac;
  }
  EXPECT_FALSE(kd::reg::ReadDword(kd::reg::kRestoreSleepAc).has_value());
  EXPECT_FALSE(kd::reg::ReadDword(kd::reg::kRestoreSleepDc).has_value());
  EXPECT_FALSE(kd::reg::ReadDword(kd::reg::kInformBiosWhenResumed).has_value());
}

TEST_F(PowerEventsTest, SessionEndMakesTheBootSchemeTheNextStartsWithTheActiveValues) {
  using namespace kd::power;
  // The agent builds the Boot scheme at its start on a model that has one.
  for (bool bootScheme : {false, true}) {
    SCOPED_TRACE(bootScheme);
    ASSERT_TRUE(sim::ResetMachine(bootScheme ? L"boot-model" : sim::kDefaultProfile));
    DeleteFileW(m_localConfig.c_str());
    ASSERT_TRUE(MakeAllSchemes());
    // The AC and DC values differ, 1234 and 567, so the check below can tell that each side is
    // copied on its own.
    PowerWriteACValueIndex(nullptr, &kSchemeMode2, &kSubgroupSleep, &kSettingSleepAfter, 1234);
    PowerWriteDCValueIndex(nullptr, &kSchemeMode2, &kSubgroupSleep, &kSettingSleepAfter, 567);
    WriteBoth(kSchemeMode2, kSubgroupSwitchableGraphics, kSettingSwitchableGraphics, 1);
    StartIn(kd::modes::kModeEntertainment, 2, 0);

    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(m_window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, kGenerous, &answer));
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
    // The next-start scheme is read right after the query. "absent" stands in only when the value
    // is missing.
    const std::wstring next = kd::reg::ReadString(kd::reg::kActivePowerScheme).value_or(L"absent");
    // The running scheme stays until the next start.
    EXPECT_TRUE(IsEqualGUID(ActiveScheme(), kSchemeMode2));
    if (!bootScheme) {
      EXPECT_EQ(next, GuidName(kSchemeMode2));
    } else {
      // On the boot model, the next start names a fixed scheme rather than mode 2. That scheme
      // takes mode 2's sleep timeouts but reads 0 for switchable graphics, where mode 2 has 1.
      EXPECT_EQ(next, L"4835ff29-f23e-1f7d-0af1-efddcabaaae7");
      EXPECT_EQ(ReadValue(true, kSchemeBoot, kSubgroupSleep, kSettingSleepAfter), 1234u);
      EXPECT_EQ(ReadValue(false, kSchemeBoot, kSubgroupSleep, kSettingSleepAfter), 567u);
      for (bool ac : {true, false}) {
        EXPECT_EQ(ReadValue(ac, kSchemeBoot, kSubgroupSwitchableGraphics, kSettingSwitchableGraphics), 0u) << ac;
      }
    }
    // Only the query was sent, not WM_ENDSESSION, so the agent is still running and is closed at
    // the end of each round.
    ASSERT_TRUE(CloseAgent());
  }
}

}  // namespace
