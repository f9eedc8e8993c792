// Power capabilities, battery state and the administrator power policy as a
// sim-flavour program sees them.
#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>
#include <powrprof.h>

#include "journal.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace {

constexpr NTSTATUS kSuccess = 0;
constexpr NTSTATUS kBufferTooSmall = static_cast<NTSTATUS>(0xC0000023);
constexpr NTSTATUS kInvalidParameter = static_cast<NTSTATUS>(0xC000000D);

class PowerInformationTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile)); }

  static ADMINISTRATOR_POWER_POLICY ReadPolicy() {
    ADMINISTRATOR_POWER_POLICY p{};
    EXPECT_EQ(CallNtPowerInformation(AdministratorPowerPolicy, nullptr, 0, &p, sizeof(p)), kSuccess);
    return p;
  }
};

TEST_F(PowerInformationTest, CapabilitiesFollowTheProfilesSleepSection) {
  struct Case {
    const wchar_t* profile;
    BOOLEAN s1, s3, s4;
  };
  const Case cases[] = {{L"default", 1, 1, 1}, {L"no-s1", 0, 1, 1}, {L"vista-german", 1, 1, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    SYSTEM_POWER_CAPABILITIES caps{};
    ASSERT_TRUE(GetPwrCapabilities(&caps)) << c.profile;
    EXPECT_EQ(caps.SystemS1, c.s1) << c.profile;
    EXPECT_EQ(caps.SystemS3, c.s3) << c.profile;
    EXPECT_EQ(caps.SystemS4, c.s4) << c.profile;
    EXPECT_EQ(caps.HiberFilePresent, c.s4) << c.profile;
    EXPECT_TRUE(caps.SystemBatteriesPresent);
    // The same record through the information level.
    SYSTEM_POWER_CAPABILITIES viaLevel{};
    ASSERT_EQ(CallNtPowerInformation(SystemPowerCapabilities, nullptr, 0, &viaLevel, sizeof(viaLevel)), kSuccess);
    EXPECT_EQ(memcmp(&caps, &viaLevel, sizeof(caps)), 0) << c.profile;
  }
  SetLastError(0);
  EXPECT_FALSE(GetPwrCapabilities(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(PowerInformationTest, BatteryStateFollowsThePowerSource) {
  struct Case {
    sim::PowerSource source;
    BOOLEAN ac, present, charging, discharging;
    bool timeKnown;
  };
  const Case cases[] = {
      {{true, true, 100}, 1, 1, 0, 0, false},
      {{true, true, 40}, 1, 1, 1, 0, false},
      {{false, true, 60}, 0, 1, 0, 1, true},
      {{true, false, 0}, 1, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::WritePowerSource(c.source));
    SYSTEM_BATTERY_STATE s{};
    ASSERT_EQ(CallNtPowerInformation(SystemBatteryState, nullptr, 0, &s, sizeof(s)), kSuccess);
    EXPECT_EQ(s.AcOnLine, c.ac);
    EXPECT_EQ(s.BatteryPresent, c.present);
    EXPECT_EQ(s.Charging, c.charging) << c.source.batteryPercent;
    EXPECT_EQ(s.Discharging, c.discharging) << c.source.batteryPercent;
    EXPECT_EQ(s.EstimatedTime != static_cast<DWORD>(-1), c.timeKnown) << c.source.batteryPercent;
    if (c.present) {
      EXPECT_EQ(s.RemainingCapacity, s.MaxCapacity / 100 * c.source.batteryPercent);
    }
  }
  SYSTEM_BATTERY_STATE s{};
  EXPECT_EQ(CallNtPowerInformation(SystemBatteryState, nullptr, 0, &s, sizeof(s) - 1), kBufferTooSmall);
  EXPECT_EQ(CallNtPowerInformation(SystemBatteryState, nullptr, 0, nullptr, 0), kInvalidParameter);
}

TEST_F(PowerInformationTest, AdministratorPolicyIsWrittenReadBackAndSurvivesUntilReset) {
  ADMINISTRATOR_POWER_POLICY p = ReadPolicy();
  EXPECT_EQ(p.MinSleep, PowerSystemSleeping1);
  EXPECT_EQ(p.MaxSleep, PowerSystemHibernate);

  p.MinSleep = PowerSystemSleeping1;
  p.MaxSleep = PowerSystemSleeping1;
  ADMINISTRATOR_POWER_POLICY answered{};
  ASSERT_EQ(CallNtPowerInformation(AdministratorPowerPolicy, &p, sizeof(p), &answered, sizeof(answered)), kSuccess);
  EXPECT_EQ(answered.MaxSleep, PowerSystemSleeping1);
  // Kept in the machine, not in this process.
  EXPECT_EQ(sim::ReadMachineDword(L"AdminPowerPolicy", L"MaxSleep", 0), static_cast<DWORD>(PowerSystemSleeping1));

  p.MinSleep = PowerSystemSleeping3;
  p.MaxSleep = PowerSystemSleeping3;
  ASSERT_EQ(CallNtPowerInformation(AdministratorPowerPolicy, &p, sizeof(p), nullptr, 0), kSuccess);
  EXPECT_EQ(ReadPolicy().MinSleep, PowerSystemSleeping3);
  EXPECT_EQ(ReadPolicy().MaxVideoTimeout, 0xFFFFFFFFu);

  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  EXPECT_EQ(ReadPolicy().MaxSleep, PowerSystemHibernate);
}

TEST_F(PowerInformationTest, InvalidPoliciesAreRefusedAndChangeNothing) {
  const ADMINISTRATOR_POWER_POLICY before = ReadPolicy();
  struct Case {
    SYSTEM_POWER_STATE minSleep, maxSleep;
    DWORD minVideo, maxVideo;
  };
  const Case cases[] = {
      {PowerSystemWorking, PowerSystemSleeping3, 0, 0xFFFFFFFF},    // working is no sleep state
      {PowerSystemSleeping1, PowerSystemShutdown, 0, 0xFFFFFFFF},   // nor is shut-down
      {PowerSystemSleeping3, PowerSystemSleeping1, 0, 0xFFFFFFFF},  // minimum deeper than maximum
      {PowerSystemSleeping1, PowerSystemSleeping3, 600, 300},       // time-outs crossed
  };
  for (const Case& c : cases) {
    ADMINISTRATOR_POWER_POLICY p = before;
    p.MinSleep = c.minSleep;
    p.MaxSleep = c.maxSleep;
    p.MinVideoTimeout = c.minVideo;
    p.MaxVideoTimeout = c.maxVideo;
    EXPECT_EQ(CallNtPowerInformation(AdministratorPowerPolicy, &p, sizeof(p), nullptr, 0), kInvalidParameter)
        << c.minSleep << "-" << c.maxSleep;
  }
  ADMINISTRATOR_POWER_POLICY p = before;
  p.MaxSleep = PowerSystemSleeping1;
  EXPECT_EQ(CallNtPowerInformation(AdministratorPowerPolicy, &p, sizeof(p) - 4, nullptr, 0), kBufferTooSmall);
  EXPECT_EQ(CallNtPowerInformation(AdministratorPowerPolicy, nullptr, 0, &p, sizeof(p) - 4), kBufferTooSmall);
  EXPECT_EQ(CallNtPowerInformation(AdministratorPowerPolicy, nullptr, 0, nullptr, 0), kInvalidParameter);
  const ADMINISTRATOR_POWER_POLICY after = ReadPolicy();
  EXPECT_EQ(memcmp(&before, &after, sizeof(before)), 0);
}

TEST_F(PowerInformationTest, OnlyAnAdministratorMaySetThePolicy) {
  // This thread acts as the same user with the Administrators group for
  // denying only.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                       &admins));
  kd::UniqueHandle process;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, process.put()));
  SID_AND_ATTRIBUTES disable{admins, 0};
  kd::UniqueHandle restricted;
  const BOOL made = CreateRestrictedToken(process.get(), 0, 1, &disable, 0, nullptr, 0, nullptr, restricted.put());
  FreeSid(admins);
  ASSERT_TRUE(made);
  kd::UniqueHandle impersonation;
  ASSERT_TRUE(DuplicateTokenEx(restricted.get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenImpersonation,
                               impersonation.put()));
  ADMINISTRATOR_POWER_POLICY p = ReadPolicy();
  p.MaxSleep = PowerSystemSleeping1;
  ASSERT_TRUE(SetThreadToken(nullptr, impersonation.get()));
  const NTSTATUS status = CallNtPowerInformation(AdministratorPowerPolicy, &p, sizeof(p), nullptr, 0);
  RevertToSelf();
  EXPECT_EQ(status, static_cast<NTSTATUS>(0xC0000022));
  EXPECT_EQ(ReadPolicy().MaxSleep, PowerSystemHibernate);
}

TEST_F(PowerInformationTest, RequestsAreJournalledAndOtherLevelsReachWine) {
  sim::journal::Mark mark = sim::journal::CurrentMark();
  ADMINISTRATOR_POWER_POLICY p = ReadPolicy();
  p.MaxSleep = PowerSystemSleeping3;
  ASSERT_EQ(CallNtPowerInformation(AdministratorPowerPolicy, &p, sizeof(p), nullptr, 0), kSuccess);
  // One 24-byte record per processor.
  BYTE processors[64 * 24] = {};
  CallNtPowerInformation(ProcessorInformation, nullptr, 0, processors, sizeof(processors));
  std::vector<sim::journal::Entry> entries = sim::journal::ReadSince(mark);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Get(L"currentMaxSleep"), L"5");
  EXPECT_EQ(entries[1].Get(L"set"), L"1");
  EXPECT_EQ(entries[1].Get(L"maxSleep"), L"4");
  EXPECT_EQ(entries[1].Get(L"status"), L"0x0");
  EXPECT_EQ(entries[2].Get(L"level"), std::to_wstring(ProcessorInformation));
  EXPECT_EQ(entries[2].Get(L"wine"), L"1");
}

}  // namespace
