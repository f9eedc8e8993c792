// The running agent given malformed input: a configuration file and
// registry values that hold garbage, messages with modes and codes out of
// range or records it cannot read, firmware replies of odd lengths. It
// must go on working, act only on sound values and keep the user's other
// settings.
#include <gtest/gtest.h>
#include <windows.h>

#include <powrprof.h>

#include <string>
#include <vector>

#include "agent_fixture.h"
#include "command_protocol.h"
#include "config_file.h"
#include "debug_journal.h"
#include "journal.h"
#include "machine_profile.h"
#include "mode_table.h"
#include "object_names.h"
#include "power_guids.h"
#include "registry_values.h"

namespace {

using agenttest::Entry;
using agenttest::FirmwareArgs;
using agenttest::kGenerous;
using agenttest::Mark;
using agenttest::StepWrites;

using Args = std::vector<std::wstring>;
using Steps = std::vector<int>;

bool DeviceOn(int id) { return (sim::ReadMachineDword(L"Devices", L"On", 0) >> id) & 1; }

DWORD AcValue(const GUID& scheme, const GUID& subgroup, const GUID& setting) {
  DWORD value = 0xDEAD;
  PowerReadACValueIndex(nullptr, &scheme, &subgroup, &setting, &value);
  return value;
}

class MalformedInputTest : public agenttest::ModeAgentTest {
 protected:
  void SetUp() override {
    ModeAgentTest::SetUp();
    ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
  }
  void TearDown() override {
    ModeAgentTest::TearDown();
    kd::reg::DeleteValue(kd::reg::kInformBiosWhenResumed);
  }

  static bool HasLine(sim::debug_journal::Mark mark, const std::wstring& text) {
    for (const sim::debug_journal::Line& l : sim::debug_journal::ReadSince(mark)) {
      if (l.text == text) return true;
    }
    return false;
  }
  static bool WriteRaw(const kd::reg::Value& value, DWORD type, const void* data, DWORD size) {
    return RegSetKeyValueW(value.root, value.subkey, value.name, type, data, size) == ERROR_SUCCESS;
  }
};

// A first start on a file full of garbage: provisioning writes into the
// schemes only what the settings can take, switches devices only by keys
// that read 0, and leaves every key it does not own as it found it.
TEST_F(MalformedInputTest, ProvisioningOnGarbageWritesOnlySoundValuesAndKeepsTheRest) {
  const std::wstring wallpaper = L"C:\\" + std::wstring(5000, L'w');
  Ini(L"Q5N", L"INIT", L"abc");
  Ini(L"Q5N", L"WALLPAPER", wallpaper.c_str());
  Ini(L"Q5N", L"Custom", L"keep me");
  Ini(L"OTHER", L"k", L"v");
  Ini(L"ENTERTAINMENT", L"SleepAfterAc", L"-5");
  Ini(L"ENTERTAINMENT", L"HibernateAfterAc", L"abc");
  Ini(L"ENTERTAINMENT", L"CpuThrottleMaxAc", L"500");
  Ini(L"ENTERTAINMENT", L"LidCloseAc", L"4294967297");
  Ini(L"ENTERTAINMENT", L"DisplayOffTimeAc", L"600");
  Ini(L"ENTERTAINMENT", L"ACDevice4", L"abc");
  Ini(L"ENTERTAINMENT", L"ACDevice5", L"0");
  // Registry values of the wrong type read as absent.
  ASSERT_TRUE(WriteRaw(kd::reg::kBootDelay, REG_SZ, L"20", 3 * sizeof(wchar_t)));
  const BYTE odd[] = {1, 0, 0};
  ASSERT_TRUE(WriteRaw(kd::reg::kOcByHotKey, REG_BINARY, odd, sizeof(odd)));

  using namespace kd::power;
  const DWORD sleepBefore = AcValue(kSchemeBalanced, kSubgroupSleep, kSettingSleepAfter);
  const DWORD hibernateBefore = AcValue(kSchemeBalanced, kSubgroupSleep, kSettingHibernateAfter);
  const DWORD throttleBefore = AcValue(kSchemeBalanced, kSubgroupProcessor, kSettingCpuThrottleMax);
  const DWORD lidBefore = AcValue(kSchemeBalanced, kSubgroupButtons, kSettingLidClose);
  const Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(sim::journal::WaitFor(
      mark, [](const Entry& e) { return e.component == L"device" && e.event == L"off" && e.Get(L"id") == L"5"; },
      kGenerous));
  ASSERT_TRUE(agenttest::WaitForIni(m_localConfig, L"Q5N", L"INIT", L"1"));
  ASSERT_TRUE(AgentIdle());

  EXPECT_EQ(AcValue(kSchemeMode2, kSubgroupSleep, kSettingSleepAfter), sleepBefore);
  EXPECT_EQ(AcValue(kSchemeMode2, kSubgroupSleep, kSettingHibernateAfter), hibernateBefore);
  EXPECT_EQ(AcValue(kSchemeMode2, kSubgroupProcessor, kSettingCpuThrottleMax), throttleBefore);
  EXPECT_EQ(AcValue(kSchemeMode2, kSubgroupButtons, kSettingLidClose), lidBefore);
  EXPECT_EQ(AcValue(kSchemeMode2, kSubgroupDisplay, kSettingDisplayOffTime), 600u);
  EXPECT_TRUE(DeviceOn(4));
  EXPECT_FALSE(DeviceOn(5));
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    EXPECT_FALSE(e.component == L"device" && e.event == L"off" && e.Get(L"id") == L"4");
  }

  EXPECT_EQ(ReadIni(L"Q5N", L"OCBYHKEY"), L"absent");
  EXPECT_EQ(kd::config::ReadStringFrom(m_localConfig, L"Q5N", L"WALLPAPER", L"", 6000), wallpaper);
  EXPECT_EQ(ReadIni(L"Q5N", L"Custom"), L"keep me");
  EXPECT_EQ(ReadIni(L"OTHER", L"k"), L"v");
  EXPECT_EQ(ReadIni(L"ENTERTAINMENT", L"SleepAfterAc"), L"-5");
  EXPECT_TRUE(m_agent.IsRunning());
}

// Mode applications read the mode's keys as they are now: a level index or
// a step that is no number counts as absent, and only a level this
// firmware has (4 on battery, 6 on mains) goes out as the processor limit.
TEST_F(MalformedInputTest, ApplicationsSendOnlyLevelsAndStepsOfTheFirmware) {
  // Steps that change at once, so that each application sets its mode's.
  ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"OcType", 0));
  ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"DcType", 0));
  ASSERT_TRUE(MakeAllSchemes());
  Provisioned();
  ASSERT_TRUE(Start());
  // After start-up, which regenerates the level keys and resets the steps.
  Ini(L"HIGHPERFORMANCE", L"ACCPU", L"0");
  Ini(L"HIGHPERFORMANCE", L"ACCPU0", L"-5");
  Ini(L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"4294967298");
  Ini(L"ENTERTAINMENT", L"ACCPU", L"2");
  Ini(L"ENTERTAINMENT", L"ACCPU2", L"99999");
  Ini(L"ENTERTAINMENT", L"ACDOWNCLOCK", L"-1");
  Ini(L"QUIETOFFICE", L"ACCPU", L"1");
  Ini(L"QUIETOFFICE", L"ACCPU1", L"3");
  Ini(L"QUIETOFFICE", L"ACDOWNCLOCK", L"abc");
  Ini(L"BATTERYSAVING", L"ACCPU", L"abc");
  Ini(L"BATTERYSAVING", L"ACDOWNCLOCK", L"2");
  struct Case {
    int mode;
    Args limits;  // "PSTC" requests
    Steps steps;  // firmware step indexes: 1 normal, 5 downclock step 2
  };
  const Case cases[] = {
      {1, {}, {1}},
      {2, {}, {1}},
      {3, {L"0x3"}, {1}},
      {4, {}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const Mark mark = sim::journal::CurrentMark();
    ASSERT_TRUE(RequestMode(c.mode));
    ASSERT_TRUE(WaitForActivation(mark, c.mode));
    EXPECT_EQ(FirmwareArgs(mark, L"PSTC"), c.limits);
    EXPECT_EQ(StepWrites(mark), c.steps);
  }
}

// Messages out of range, from any program: refused or ignored, with the
// log line where there is one, and nothing changed; the agent then still
// does its work.
TEST_F(MalformedInputTest, MessagesOutOfRangeChangeNothing) {
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kOcByHotKey, 1));
  ASSERT_TRUE(MakeAllSchemes());
  ASSERT_TRUE(Activate(kd::modes::kModeQuietOffice));
  Provisioned();
  ASSERT_TRUE(Start());
  Ini(L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"2");
  const UINT hotkey = RegisterWindowMessageW(kd::names::kHotkeyMessage);
  const UINT sleepPolicy = RegisterWindowMessageW(kd::names::kSleepPolicyMessage);
  const std::vector<BYTE> policyBefore =
      kd::reg::ReadBinary(kd::reg::kSystemPowerPolicy, kd::reg::kSystemPowerPolicySize).value_or(std::vector<BYTE>{});
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const wchar_t* line;  // the agent's log line, or nullptr
  };
  const Case cases[] = {
      {"apply mode 5", WM_COMMAND, kd::protocol::ApplyModeParam(5), 0, L"Cellwarden: no such mode, 5"},
      {"apply mode 0xFFFF", WM_COMMAND, kd::protocol::ApplyModeParam(0xFFFF), 0, L"Cellwarden: no such mode, 65535"},
      {"unknown command", WM_COMMAND, 2337, 0, nullptr},
      {"hot key code 0", hotkey, 0, 0, nullptr},
      {"hot key code 113", hotkey, 113, 0, nullptr},
      {"hot key code -1", hotkey, static_cast<WPARAM>(-1), -1, nullptr},
      {"sleep policy 0", sleepPolicy, 0, 0, L"Cellwarden: WM_SETSLEEPPOLICY_MESSAGE - unknown wparam !!!"},
      {"sleep policy 2", sleepPolicy, 2, 0, L"Cellwarden: WM_SETSLEEPPOLICY_MESSAGE - unknown wparam !!!"},
      {"sleep policy -1", sleepPolicy, static_cast<WPARAM>(-1), 0,
       L"Cellwarden: WM_SETSLEEPPOLICY_MESSAGE - unknown wparam !!!"},
      // A power-setting record of another process: its address means
      // nothing here.
      {"record at 1", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, 1, L"Cellwarden: power setting record unreadable"},
      {"record at 0x10000", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, 0x10000,
       L"Cellwarden: power setting record unreadable"},
      {"record at the top", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, static_cast<LPARAM>(-16),
       L"Cellwarden: power setting record unreadable"},
      {"unknown broadcast", WM_POWERBROADCAST, 0x1234, 0x10, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mark mark = sim::journal::CurrentMark();
    const sim::debug_journal::Mark debugMark = sim::debug_journal::CurrentMark();
    DWORD_PTR result = 0;
    ASSERT_NE(SendMessageTimeoutW(m_window, c.message, c.wParam, c.lParam, SMTO_NORMAL, kGenerous, &result), 0)
        << "the agent does not answer";
    ASSERT_TRUE(AgentIdle());
    if (c.line) {
      EXPECT_TRUE(HasLine(debugMark, c.line));
    }
    // No application: no mode, limit, light, fan or step reached the
    // firmware, and no scheme was activated. (The quiet-mode setting may
    // still be answering the start-up's scheme.)
    for (const Entry& e : sim::journal::ReadSince(mark)) {
      const std::wstring method = e.Get(L"method");
      EXPECT_FALSE(e.component == L"krvacpi" && e.event == L"request" && method != L"QMOD") << method;
      EXPECT_FALSE(e.component == L"kgfnex" && e.event == L"request" && e.Get(L"sub") == L"4");
      EXPECT_FALSE(e.pid == m_agent.id() && e.event == L"PowerSetActiveScheme");
    }
    EXPECT_EQ(ReadIni(L"HIGHPERFORMANCE", L"ACOVERCLOCK"), L"2");
    EXPECT_TRUE(IsEqualGUID(agenttest::ActiveScheme(), kd::power::kSchemeMode3));
    EXPECT_EQ(kd::reg::ReadBinary(kd::reg::kSystemPowerPolicy, kd::reg::kSystemPowerPolicySize)
                  .value_or(std::vector<BYTE>{}),
              policyBefore);
  }
  const Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(RequestMode(kd::modes::kModeBatterySaving));
  EXPECT_TRUE(WaitForActivation(mark, kd::modes::kModeBatterySaving));
  // A request of a real mode does reset the stored overclock with "OCBYHKEY".
  EXPECT_EQ(ReadIni(L"HIGHPERFORMANCE", L"ACOVERCLOCK"), L"0");
}

// Every firmware method answering with one odd data length: up to 96 bytes
// the integers are taken, beyond that (97, or more than the reply holds)
// each result reads 0, which the agent takes as the firmware's answer (no
// level counts, a light that did not come on), never as garbage.
TEST_F(MalformedInputTest, FirmwareRepliesOfOddLengthsLeaveTheAgentWorking) {
  struct Case {
    DWORD length;
    const wchar_t* dcCount;
    const wchar_t* acCount;  // [Q5N] "DCCPU" and "ACCPU" after start-up (0 read as 0: nothing to store)
    bool lightFailed;
  };
  const Case cases[] = {
      {5, L"4", L"6", false},
      {97, L"absent", L"absent", true},
      {2000, L"absent", L"absent", true},
  };
  const wchar_t* const methods[] = {L"SPGS", L"PSTC", L"ASOB", L"SALE", L"FANC", L"QMOD"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    DeleteFileW(m_localConfig.c_str());
    for (const wchar_t* method : methods) {
      ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", (std::wstring(L"ReplyLength") + method).c_str(), c.length));
    }
    ASSERT_TRUE(MakeAllSchemes());
    ASSERT_TRUE(Activate(kd::modes::kModeEntertainment));
    Provisioned();
    Ini(L"QUIETOFFICE", L"ACCPU", L"1");
    Ini(L"QUIETOFFICE", L"ACCPU1", L"3");
    ASSERT_TRUE(Start());
    EXPECT_EQ(ReadIni(L"Q5N", L"DCCPU"), c.dcCount);
    EXPECT_EQ(ReadIni(L"Q5N", L"ACCPU"), c.acCount);

    Ini(L"QUIETOFFICE", L"ACCPU1", L"3");
    Mark mark = sim::journal::CurrentMark();
    ASSERT_TRUE(RequestMode(kd::modes::kModeQuietOffice));
    ASSERT_TRUE(WaitForActivation(mark, kd::modes::kModeQuietOffice));
    EXPECT_EQ(FirmwareArgs(mark, L"SPGS"), Args{L"0x5"});
    EXPECT_EQ(FirmwareArgs(mark, L"PSTC"), Args{L"0x3"});

    const sim::debug_journal::Mark debugMark = sim::debug_journal::CurrentMark();
    ASSERT_TRUE(PressModeKeyUntilTaken());
    EXPECT_EQ(HasLine(debugMark, L"Cellwarden: Turn on Q5N LED failed"), c.lightFailed);
    ASSERT_TRUE(AgentIdle());
    EXPECT_TRUE(m_agent.IsRunning());
    ASSERT_TRUE(CloseAgent());
  }
}

}  // namespace
