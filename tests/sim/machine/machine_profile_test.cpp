#include "machine_profile.h"

#include <gtest/gtest.h>

#include "journal.h"

namespace {

TEST(MachineProfile, ResetWritesEveryValueOfTheProfile) {
  for (const sim::Profile& p : sim::Profiles()) {
    ASSERT_TRUE(sim::ResetMachine(p.name));
    EXPECT_EQ(sim::CurrentProfileName(), p.name);
    for (const sim::ProfileValue& def : sim::DefaultProfileValues()) {
      const sim::ProfileValue* expected = &def;
      for (const sim::ProfileValue& o : p.overrides) {
        if (lstrcmpW(o.section, def.section) == 0 && lstrcmpW(o.name, def.name) == 0) expected = &o;
      }
      if (expected->text) {
        EXPECT_EQ(sim::ReadMachineString(def.section, def.name, L"?"), expected->text);
      } else {
        EXPECT_EQ(sim::ReadMachineDword(def.section, def.name, 0xDEAD), expected->number);
      }
    }
  }
}

TEST(MachineProfile, ResetForgetsStateOfThePreviousMachine) {
  ASSERT_TRUE(sim::ResetMachine(L"battery"));
  ASSERT_TRUE(sim::WriteMachineDword(L"Power", L"BatteryPercent", 7));
  ASSERT_TRUE(sim::WriteMachineString(L"Scratch", L"Left", L"over"));
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  EXPECT_EQ(sim::ReadMachineDword(L"Power", L"BatteryPercent", 0), 100u);
  EXPECT_EQ(sim::ReadMachineString(L"Scratch", L"Left", L"absent"), L"absent");
  sim::PowerSource s = sim::ReadPowerSource();
  EXPECT_TRUE(s.onMains);
  EXPECT_TRUE(s.batteryPresent);
}

TEST(MachineProfile, UnknownProfileLeavesTheMachineAlone) {
  ASSERT_TRUE(sim::ResetMachine(L"vista"));
  EXPECT_FALSE(sim::ResetMachine(L"no-such-profile"));
  EXPECT_FALSE(sim::ResetMachine(nullptr));
  EXPECT_EQ(sim::CurrentProfileName(), L"vista");
  EXPECT_EQ(sim::ReadMachineDword(L"Windows", L"MinorVersion", 9), 0u);
}

TEST(MachineProfile, ResetStartsANewJournal) {
  sim::journal::Append(L"test", L"before-reset");
  ASSERT_TRUE(sim::ResetMachine(L"starter"));
  std::vector<sim::journal::Entry> all = sim::journal::ReadAll();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].component, L"machine");
  EXPECT_EQ(all[0].event, L"reset");
  EXPECT_EQ(all[0].Get(L"profile"), L"starter");
}

TEST(MachineProfile, PowerSourceRoundTripsAndClampsThePercentage) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  ASSERT_TRUE(sim::WritePowerSource({false, true, 250}));
  sim::PowerSource s = sim::ReadPowerSource();
  EXPECT_FALSE(s.onMains);
  EXPECT_EQ(s.batteryPercent, 100u);
}

}  // namespace
