// The DPST switch: Glimwick beside the program, started through a
// registered task at every notification, on battery as in Battery Saving.
#include "intel_dpst.h"

#include "feature_fixture.h"
#include "task_store.h"

namespace {

using featuretest::Entry;

bool IsDpstSwitch(const Entry& e) { return e.component == L"glimwick" && e.event == L"dpst"; }

class IntelDpstTest : public featuretest::FeatureTest {};

TEST_F(IntelDpstTest, EveryNotificationRunsTheSwitchEvenWithTheSameValue) {
  ASSERT_TRUE(sim::WritePowerSource({false, true, 60}));
  agent::CPowerSettingIntelDPST dpst;
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  // Each notification's switch program has run before the next arrives, as
  // notifications come seconds apart; two switch programs running at once
  // may finish in either order.
  size_t runs = 0;
  for (DWORD value : {1u, 1u, 0u}) {
    EXPECT_EQ(dpst.OnPowerSettingChanged(value), 1) << value;
    ASSERT_EQ(featuretest::WaitForEntries(mark, IsDpstSwitch, ++runs).size(), runs) << value;
  }

  const auto switched = featuretest::WaitForEntries(mark, IsDpstSwitch, 3);
  ASSERT_EQ(switched.size(), 3u);
  EXPECT_EQ(switched[0].Get(L"arguments"), L"/EnableDPST");
  EXPECT_EQ(switched[1].Get(L"arguments"), L"/EnableDPST");
  EXPECT_EQ(switched[2].Get(L"arguments"), L"/DisableDPST");
  EXPECT_EQ(sim::ReadMachineDword(L"Display", L"Dpst", 1), 0u);
  EXPECT_EQ(featuretest::EntriesSince(mark, featuretest::TaskEvent(L"register", L"Q5NIntlCtrl")).size(), 3u);
  // Each launch waits for its task to start and deletes it.
  EXPECT_FALSE(sim::tasks::Exists(L"Q5NIntlCtrl"));
}

}  // namespace
