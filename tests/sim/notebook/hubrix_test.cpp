// Hubrix.dll through its three exports, linked by name as the agent and the
// settings program link it.
#include <windows.h>

#include <gtest/gtest.h>

#include "hubrix.h"
#include "journal.h"
#include "machine_profile.h"
#include "outside_support.h"

namespace {

constexpr int kUnset = 77;

TEST(Hubrix, AnswersEachDeviceOfTheProfile) {
  ASSERT_TRUE(sim::ResetMachine(L"default"));
  // Default notebook: 0, 3, 4, 5, 6 by software, 8 and 10 by the firmware; all on.
  const struct {
    unsigned long id;
    int caps;
    int kind;
  } cases[] = {{0, 1, 1},  {1, 0, kUnset}, {2, 0, kUnset}, {3, 1, 1},  {4, 1, 1},      {5, 1, 1},     {6, 1, 1},
               {7, 0, kUnset}, {8, 1, 0},  {9, 0, kUnset}, {10, 1, 0}, {11, 0, kUnset}, {12, 0, kUnset},
               {0xFFFFFFFF, 0, kUnset}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    int kind = kUnset;
    EXPECT_EQ(GetCaps(c.id, &kind) != 0, c.caps != 0);
    EXPECT_EQ(kind, c.kind);
    int on = kUnset;
    EXPECT_EQ(GetStatus(c.id, &on) != 0, c.caps != 0);
    EXPECT_EQ(on, c.caps ? 1 : 0);
  }
}

TEST(Hubrix, SwitchesDevicesForEveryProcessAndJournalsTheEffect) {
  ASSERT_TRUE(sim::ResetMachine(L"default"));
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  EXPECT_NE(SetStatus(4, 0, 1), 0);   // camera, by software
  EXPECT_NE(SetStatus(10, 0, 1), 0);  // wireless, by the firmware
  EXPECT_NE(SetStatus(10, 0, 1), 0);  // already off: still succeeds, no effect
  int on = kUnset;
  ASSERT_NE(GetStatus(4, &on), 0);
  EXPECT_EQ(on, 0);
  // The state is the machine's, not this process's.
  EXPECT_EQ(sim::ReadMachineDword(L"Devices", L"On", 0), 0x0169u);

  sim::journal::Entry e;
  ASSERT_TRUE(outside::WaitForEntry(mark, L"device", L"off", L"id", L"4", &e));
  EXPECT_EQ(e.Get(L"via"), L"software");
  ASSERT_TRUE(outside::WaitForEntry(mark, L"device", L"off", L"id", L"10", &e));
  EXPECT_EQ(e.Get(L"via"), L"firmware");
  int offEffects = 0;
  for (const auto& entry : sim::journal::ReadSince(mark)) offEffects += entry.component == L"device" ? 1 : 0;
  EXPECT_EQ(offEffects, 2);

  EXPECT_NE(outside::Notebook(L"state").out.find("devices        0+ 3+ 4- 5+ 6+ 8+ 10-\n"), std::string::npos);

  EXPECT_NE(SetStatus(4, 1, 1), 0);
  ASSERT_NE(GetStatus(4, &on), 0);
  EXPECT_EQ(on, 1);
}

TEST(Hubrix, ADeviceWithoutCapabilitiesIsStillSwitchedThroughTheFirmware) {
  ASSERT_TRUE(sim::ResetMachine(L"default"));
  // The camera (4) answers no capabilities: the firmware switches it.
  ASSERT_TRUE(sim::WriteMachineDword(L"Devices", L"NoCaps", 1u << 4));
  int kind = kUnset;
  EXPECT_EQ(GetCaps(4, &kind), 0);
  EXPECT_EQ(kind, kUnset);
  int on = kUnset;
  ASSERT_NE(GetStatus(4, &on), 0) << "present all the same";
  EXPECT_EQ(on, 1);
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  EXPECT_NE(SetStatus(4, 0, 1), 0);
  ASSERT_NE(GetStatus(4, &on), 0);
  EXPECT_EQ(on, 0);
  sim::journal::Entry e;
  ASSERT_TRUE(outside::WaitForEntry(mark, L"device", L"off", L"id", L"4", &e));
  EXPECT_EQ(e.Get(L"via"), L"firmware");
  // The others answer as before.
  EXPECT_NE(GetCaps(3, &kind), 0);
  EXPECT_EQ(kind, 1);
}

TEST(Hubrix, RefusesAbsentAndBrokenDevices) {
  ASSERT_TRUE(sim::ResetMachine(L"few-devices"));
  int kind = kUnset;
  EXPECT_EQ(GetCaps(0, &kind), 0);
  EXPECT_NE(GetCaps(4, &kind), 0);
  EXPECT_NE(GetCaps(10, &kind), 0);
  EXPECT_EQ(SetStatus(0, 1, 1), 0);
  EXPECT_EQ(SetStatus(12, 1, 1), 0);

  ASSERT_TRUE(sim::WriteMachineDword(L"Devices", L"Stuck", 1u << 4));
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  EXPECT_EQ(SetStatus(4, 0, 1), 0);
  int on = kUnset;
  ASSERT_NE(GetStatus(4, &on), 0);
  EXPECT_EQ(on, 1);
  EXPECT_TRUE(outside::WaitForEntry(mark, L"hubrix", L"SetStatus", L"outcome", L"stuck"));
}

}  // namespace
