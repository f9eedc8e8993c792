// The link seam: a sim-flavour program calling GetSystemPowerStatus reaches
// the simulated platform, which answers from the machine's power source.
#include <gtest/gtest.h>
#include <windows.h>

#include "journal.h"
#include "machine_profile.h"

namespace {

class PowerStatusTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile)); }
};

TEST_F(PowerStatusTest, TheImportIsBoundToTheSimulatedPlatform) {
  HMODULE platform = GetModuleHandleW(L"simplatform.dll");
  ASSERT_NE(platform, nullptr);
  FARPROC exported = GetProcAddress(platform, "GetSystemPowerStatus");
  ASSERT_NE(exported, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(&GetSystemPowerStatus), reinterpret_cast<void*>(exported));
  EXPECT_NE(reinterpret_cast<void*>(exported),
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemPowerStatus")));
}

TEST_F(PowerStatusTest, AnswersFromTheMachinesPowerSource) {
  struct Case {
    sim::PowerSource source;
    BYTE acLine;
    BYTE flag;
    BYTE percent;
    bool timeKnown;
  };
  const Case cases[] = {
      {{true, true, 100}, 1, 1, 100, false},
      {{true, true, 50}, 1, 8, 50, false},     // charging
      {{false, true, 80}, 0, 1, 80, true},     // high
      {{false, true, 20}, 0, 2, 20, true},     // low
      {{false, true, 3}, 0, 2 | 4, 3, true},   // critical
      {{true, false, 0}, 1, 128, 255, false},  // no battery
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::WritePowerSource(c.source));
    SYSTEM_POWER_STATUS s{};
    ASSERT_TRUE(GetSystemPowerStatus(&s));
    EXPECT_EQ(s.ACLineStatus, c.acLine) << c.source.batteryPercent;
    EXPECT_EQ(s.BatteryFlag, c.flag) << c.source.batteryPercent;
    EXPECT_EQ(s.BatteryLifePercent, c.percent);
    EXPECT_EQ(s.BatteryLifeTime != static_cast<DWORD>(-1), c.timeKnown);
  }
}

TEST_F(PowerStatusTest, EachQueryIsJournalled) {
  ASSERT_TRUE(sim::WritePowerSource({false, true, 42}));
  sim::journal::Mark mark = sim::journal::CurrentMark();
  SYSTEM_POWER_STATUS s{};
  ASSERT_TRUE(GetSystemPowerStatus(&s));
  std::vector<sim::journal::Entry> entries = sim::journal::ReadSince(mark);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].component, L"power");
  EXPECT_EQ(entries[0].event, L"GetSystemPowerStatus");
  EXPECT_EQ(entries[0].Get(L"ac"), L"0");
  EXPECT_EQ(entries[0].Get(L"percent"), L"42");
}

TEST_F(PowerStatusTest, NullArgumentFailsWithInvalidParameter) {
  SetLastError(0);
  EXPECT_FALSE(GetSystemPowerStatus(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
