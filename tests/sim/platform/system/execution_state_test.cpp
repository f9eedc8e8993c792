// SetThreadExecutionState: per-thread continuous requirements, the previous
// state as the answer, refused flags.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "journal.h"
#include "machine_profile.h"

namespace {

TEST(ExecutionState, EachCallAnswersThePreviousStateOfItsThread) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  // Run on a fresh thread so earlier tests leave nothing behind.
  std::thread([] {
    struct Step {
      EXECUTION_STATE flags;
      EXECUTION_STATE previous;
    };
    const Step steps[] = {
        {ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED, ES_CONTINUOUS},  // resets idle timers once, keeps nothing
        {ES_CONTINUOUS | ES_SYSTEM_REQUIRED, ES_CONTINUOUS},
        {ES_DISPLAY_REQUIRED, ES_CONTINUOUS | ES_SYSTEM_REQUIRED},
        {ES_CONTINUOUS | ES_AWAYMODE_REQUIRED | ES_SYSTEM_REQUIRED, ES_CONTINUOUS | ES_SYSTEM_REQUIRED},
        {ES_CONTINUOUS, ES_CONTINUOUS | ES_AWAYMODE_REQUIRED | ES_SYSTEM_REQUIRED},
        {ES_CONTINUOUS, ES_CONTINUOUS},
    };
    for (const Step& s : steps) EXPECT_EQ(SetThreadExecutionState(s.flags), s.previous) << std::hex << s.flags;
  }).join();
}

TEST(ExecutionState, ThreadsKeepTheirOwnRequirements) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  std::thread([] {
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    std::thread([] {
      EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), static_cast<EXECUTION_STATE>(ES_CONTINUOUS));
    }).join();
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS),
              static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_DISPLAY_REQUIRED));
  }).join();
}

TEST(ExecutionState, UnsupportedFlagsFailAndSetNothing) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  std::thread([] {
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    const EXECUTION_STATE refused[] = {ES_CONTINUOUS | ES_USER_PRESENT, ES_AWAYMODE_REQUIRED, 0x100};
    for (EXECUTION_STATE flags : refused) {
      SetLastError(0);
      EXPECT_EQ(SetThreadExecutionState(flags), 0u) << std::hex << flags;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED));
  }).join();
}

TEST(ExecutionState, RequestsAreJournalled) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  sim::journal::Mark mark = sim::journal::CurrentMark();
  std::thread([] {
    SetThreadExecutionState(ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
    SetThreadExecutionState(ES_CONTINUOUS);
  }).join();
  std::vector<sim::journal::Entry> entries = sim::journal::ReadSince(mark);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].event, L"SetThreadExecutionState");
  EXPECT_EQ(entries[0].Get(L"flags"), L"0x3");
  EXPECT_EQ(entries[0].Get(L"idleReset"), L"1");
  EXPECT_EQ(entries[1].Get(L"previous"), L"0x80000000");
  EXPECT_FALSE(entries[1].Has(L"idleReset"));
}

}  // namespace
