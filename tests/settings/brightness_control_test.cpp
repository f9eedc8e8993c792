/*
 * Tests CBrightnessControl in two ways. NearestLevel is checked on its own as a pure mapping from
 * a percent to an index into a level table. The remaining tests run against the simulated machine,
 * which is reset to a profile around each test. They check how the control reads the panel's
 * levels and current brightness, how it sets a level, and how it behaves when the profile has no
 * WMI.
 */
#include "brightness_control.h"

#include <gtest/gtest.h>

#include "machine_profile.h"

namespace {

const std::vector<unsigned long> kTenSteps = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

// 15 lies 5 from both 10 and 20, and the tie goes to the lower index 1; 16 lies nearer 20, so it
// gives 2.
TEST(NearestLevel, MapsAPercentToTheNearestLevelTiesDown) {
  struct Case {
    std::vector<unsigned long> levels;
    int percent;
    int index;
  };
  const Case cases[] = {
      {kTenSteps, 15, 1},  // tie: the lower level
      {kTenSteps, 16, 2},
      {kTenSteps, 14, 1},
      {kTenSteps, 0, 0},
      {kTenSteps, 100, 10},
      {{20, 40, 60}, 5, 0},    // below the first level
      {{20, 40, 60}, 99, 2},   // above the last
      {{20, 40, 60}, 101, -1}, // not a percent
      {{20, 40, 60}, -1, -1},
      {{}, 50, -1},            // no levels
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CBrightnessControl::NearestLevel(c.levels, c.percent), c.index) << c.percent;
  }
}

// The panel as the monitor driver's WMI classes show it, on the notebook:
// levels 0, 10, ... 100.
class BrightnessThroughWmi : public ::testing::Test {
 protected:
  // Starting each test from the default profile keeps a brightness written by one test out of the
  // next; TearDown resets it again even after a failed assertion.
  void SetUp() override { ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile)); }
  void TearDown() override { sim::ResetMachine(sim::kDefaultProfile); }
};

TEST_F(BrightnessThroughWmi, ReadsTheLevelsAndTheNearestCurrentLevel) {
  CBrightnessControl brightness;
  ASSERT_EQ(brightness.levels(), kTenSteps);
  const std::pair<DWORD, int> cases[] = {{15, 1}, {16, 2}, {100, 10}, {0, 0}};
  // Each percent is written straight into the simulated machine, so GetCurrentLevelIndex must read
  // the brightness again on every call.
  for (const auto& [percent, index] : cases) {
    ASSERT_TRUE(sim::WriteMachineDword(L"Display", L"Brightness", percent));
    EXPECT_EQ(brightness.GetCurrentLevelIndex(), index) << percent;
  }
}

TEST_F(BrightnessThroughWmi, SetsALevelsBrightnessAndRefusesIndexesOutsideTheTable) {
  CBrightnessControl brightness;
  ASSERT_EQ(brightness.levels().size(), 11u);
  // Index 3 of the ten-step table is 30, which must reach the machine; a return of 1 means the
  // level was set.
  EXPECT_EQ(brightness.SetLevel(3), 1);
  EXPECT_EQ(sim::ReadMachineDword(L"Display", L"Brightness", 0), 30u);
  EXPECT_EQ(brightness.GetCurrentLevelIndex(), 3);

  // Both refused calls return 0 and leave the machine at the 30 set above.
  EXPECT_EQ(brightness.SetLevel(11), 0);  // the level count
  EXPECT_EQ(brightness.SetLevel(-1), 0);
  EXPECT_EQ(sim::ReadMachineDword(L"Display", L"Brightness", 0), 30u);
}

TEST_F(BrightnessThroughWmi, WithoutWmiNothingIsReadOrSet) {
  // The no-wmi profile replaces the default one that SetUp loaded.
  ASSERT_TRUE(sim::ResetMachine(L"no-wmi"));
  CBrightnessControl brightness;
  EXPECT_TRUE(brightness.levels().empty());
  EXPECT_EQ(brightness.GetCurrentLevelIndex(), -1);
  EXPECT_EQ(brightness.SetLevel(0), 0);
}

}  // namespace
