// Quiet mode: hidden from Windows' power options, asked of the firmware
// once monitoring starts, and sent only to a firmware that has it.
#include "quiet_mode.h"

#include <powrprof.h>

#include "custom_setting_definition.h"
#include "debug_journal.h"
#include "feature_fixture.h"
#include "firmware_values.h"
#include "power_guids.h"
#include "setting_provisioning.h"

namespace {

using featuretest::Entry;

// Collects the argument of each QMOD request to the krvacpi component, in journal order.
std::vector<std::wstring> QuietModeRequests(sim::journal::Mark mark) {
  std::vector<std::wstring> args;
  for (const Entry& e : featuretest::EntriesSince(mark, [](const Entry& e) {
         return e.component == L"krvacpi" && e.event == L"request" && e.Get(L"method") == L"QMOD";
       })) {
    args.push_back(e.Get(L"arg"));
  }
  return args;
}

// A debug line of this process's quiet-mode setting ending in text.
bool Logged(sim::debug_journal::Mark mark, const std::wstring& text) {
  // A line counts only if it comes from this process and ends with the prefix followed by the
  // text. The size check keeps compare from starting before the line's start.
  const std::wstring tail = L"MyPowerSetting: Quiet mode :" + text;
  for (const sim::debug_journal::Line& line : sim::debug_journal::ReadSince(mark)) {
    if (line.pid == ::GetCurrentProcessId() && line.text.size() >= tail.size() &&
        line.text.compare(line.text.size() - tail.size(), tail.size(), tail) == 0) {
      return true;
    }
  }
  return false;
}

class QuietModeTest : public featuretest::FeatureTest {};

TEST_F(QuietModeTest, FollowsTheValueOnlyWhereTheFirmwareHasQuietMode) {
  struct Case {
    const char* name;
    const wchar_t* profile;
    const wchar_t* firmwareValue;  // written after the reset, or null
    DWORD firmwareNumber;
    const wchar_t* startLine;
    std::vector<std::wstring> requests;  // QMOD arguments as journalled, query first
    DWORD quietAfterOn;                  // the firmware's QuietMode after value 1
  };
  // The first argument, 0x0, is the support query. On a supported firmware, value 1 then sends 0x1
  // and value 0 sends 0x2. Unsupported firmwares get the query alone, and with no driver nothing
  // is journalled at all.
  const Case cases[] = {
      {"supported", sim::kDefaultProfile, nullptr, 0, L"QuietMode supported", {L"0x0", L"0x1", L"0x2"}, 1},
      {"answers 0", sim::kDefaultProfile, SIM_FW_QUIET_SUPPORTED, 0, L"QuietMode not supported", {L"0x0"}, 0},
      {"unreadable answer", sim::kDefaultProfile, L"ReplyLengthQMOD", 97, L"QuietMode not supported", {L"0x0"}, 0},
      {"no driver", L"no-driver", nullptr, 0, L"QuietMode call QMOD failed", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTo(c.profile);
    if (c.firmwareValue) {
      ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, c.firmwareValue, c.firmwareNumber));
    }
    const sim::journal::Mark mark = sim::journal::CurrentMark();
    const sim::debug_journal::Mark logMark = sim::debug_journal::CurrentMark();

    agent::CPowerSettingQuietMode quiet;
    agent::ProvisionFeatureSetting(quiet, agent::kQuietModeDefinition, m_window, false);
    EXPECT_TRUE(Logged(logMark, c.startLine));
    // Only the supported case has more than the query, so the request count also tells whether the
    // setting reports support.
    EXPECT_EQ(quiet.supported(), c.requests.size() > 1);

    DWORD attributes = ::PowerReadSettingAttributes(&kd::power::kSubgroupCustom, &agent::kQuietModeDefinition.setting);
    // An attribute of 1 is the hide attribute, which keeps the setting out of the power options.
    EXPECT_EQ(attributes, 1u) << "hidden";

    // The change returns 1 only when the request reached a firmware with quiet mode, and 0
    // otherwise. Unsupported firmwares therefore stay at 0.
    EXPECT_EQ(quiet.OnPowerSettingChanged(1), c.requests.size() > 1 ? 1 : 0);
    EXPECT_EQ(sim::ReadMachineDword(SIM_FW_SECTION, SIM_FW_QUIET_MODE, 0), c.quietAfterOn);
    EXPECT_EQ(quiet.OnPowerSettingChanged(0), c.requests.size() > 1 ? 1 : 0);
    EXPECT_EQ(sim::ReadMachineDword(SIM_FW_SECTION, SIM_FW_QUIET_MODE, 0), 0u);
    EXPECT_EQ(QuietModeRequests(mark), c.requests);
  }
}

TEST_F(QuietModeTest, LogsWhetherTheFirmwareTookTheSwitch) {
  agent::CPowerSettingQuietMode quiet;
  agent::ProvisionFeatureSetting(quiet, agent::kQuietModeDefinition, m_window, false);
  ASSERT_TRUE(quiet.supported());
  // FailQMOD makes the firmware refuse requests. Both switches then return 0, log "failed" and
  // name quiet as 1 and normal as 2. Clearing it makes the same switches succeed.
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, L"FailQMOD", 1));
  const sim::debug_journal::Mark logMark = sim::debug_journal::CurrentMark();
  EXPECT_EQ(quiet.OnPowerSettingChanged(1), 0);
  EXPECT_EQ(quiet.OnPowerSettingChanged(0), 0);
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, L"FailQMOD", 0));
  EXPECT_EQ(quiet.OnPowerSettingChanged(1), 1);
  EXPECT_EQ(quiet.OnPowerSettingChanged(0), 1);
  EXPECT_TRUE(Logged(logMark, L"QuietMode 1(quiet) KRV[QMOD] failed"));
  EXPECT_TRUE(Logged(logMark, L"QuietMode 2(normal) KRV[QMOD] failed"));
  EXPECT_TRUE(Logged(logMark, L"QuietMode 1(quiet) KRV[QMOD] success"));
  EXPECT_TRUE(Logged(logMark, L"QuietMode 2(normal) KRV[QMOD] success"));
}

// The uninstaller switches the feature off in a process of its own, which
// never started monitoring: the firmware must still go back to normal.
TEST_F(QuietModeTest, SwitchingOffWithoutMonitoringAsksTheFirmwareFirst) {
  agent::CPowerSettingQuietMode running;
  agent::ProvisionFeatureSetting(running, agent::kQuietModeDefinition, m_window, false);
  ASSERT_EQ(running.OnPowerSettingChanged(1), 1);
  ASSERT_EQ(sim::ReadMachineDword(SIM_FW_SECTION, SIM_FW_QUIET_MODE, 0), 1u);

  const sim::journal::Mark mark = sim::journal::CurrentMark();
  // This object is never provisioned, so switching off must first query the firmware (0x0) and
  // then send normal (0x2).
  agent::CPowerSettingQuietMode uninstalling;
  EXPECT_EQ(uninstalling.OnPowerSettingChanged(0), 1);
  // The default here is 1, so the check passes only if the firmware value was actually written
  // back to 0.
  EXPECT_EQ(sim::ReadMachineDword(SIM_FW_SECTION, SIM_FW_QUIET_MODE, 1), 0u);
  EXPECT_EQ(QuietModeRequests(mark), (std::vector<std::wstring>{L"0x0", L"0x2"}));
}

}  // namespace
