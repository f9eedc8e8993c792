// CDelayOverclock against the virtual notebook's generic-function service:
// what reaches the firmware, and when.
#include "delay_overclock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_journal.h"
#include "journal.h"
#include "machine_profile.h"

namespace {

constexpr DWORD kGenerous = 20000;

// Step indexes the firmware was asked to set since mark.
std::vector<int> StepWrites(sim::journal::Mark mark) {
  std::vector<int> writes;
  for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"kgfnex" && e.event == L"request" && e.Get(L"sub") == L"4") {
      writes.push_back(std::stoi(e.Get(L"arg")));
    }
  }
  return writes;
}

bool WaitForDebugLine(sim::debug_journal::Mark mark, const std::wstring& text) {
  return sim::debug_journal::WaitFor(
      mark, [&text](const sim::debug_journal::Line& l) { return l.text == text; }, kGenerous);
}

int CountDebugLines(sim::debug_journal::Mark mark, const std::wstring& text) {
  int n = 0;
  for (const sim::debug_journal::Line& l : sim::debug_journal::ReadSince(mark)) n += l.text == text;
  return n;
}

class DelayOverclockTest : public ::testing::Test {
 protected:
  void Start(const wchar_t* profile) {
    ASSERT_TRUE(sim::ResetMachine(profile));
    m_window = CreateWindowExW(0, L"STATIC", L"agent", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    m_delay = std::make_unique<CDelayOverclock>();
    ASSERT_EQ(m_delay->Init(m_window), 1);
    m_mark = sim::journal::CurrentMark();
    m_debugMark = sim::debug_journal::CurrentMark();
  }
  void TearDown() override {
    m_delay.reset();
    if (m_window) DestroyWindow(m_window);
  }

  HWND m_window = nullptr;
  std::unique_ptr<CDelayOverclock> m_delay;
  sim::journal::Mark m_mark = 0;
  sim::debug_journal::Mark m_debugMark = 0;
};

TEST_F(DelayOverclockTest, ImmediateRequestsReachTheFirmwareAtOnce) {
  Start(L"dynamic");
  struct Case {
    unsigned long (CDelayOverclock::*set)(unsigned long, DWORD);
    unsigned long step;
    DWORD delay;
    int index;
    const wchar_t* line;
  };
  const Case cases[] = {
      {&CDelayOverclock::SetOCStep, 2, 0, 3, L"DelayOverclock: set oc now"},
      {&CDelayOverclock::SetDCStep, 1, 0xFFFFFFFF, 4, L"DelayOverclock: set dc now"},
      {&CDelayOverclock::SetAutoStep, 7, 0, 6, L"DelayOverclock: set auto now"},
      {&CDelayOverclock::SetOCStep, 0, 0, 1, L"DelayOverclock: set oc now"},
  };
  for (const Case& c : cases) {
    sim::journal::Mark mark = sim::journal::CurrentMark();
    sim::debug_journal::Mark debugMark = sim::debug_journal::CurrentMark();
    EXPECT_EQ((m_delay.get()->*c.set)(c.step, c.delay), 0u);
    EXPECT_TRUE(WaitForDebugLine(debugMark, c.line));
    ASSERT_TRUE(sim::journal::WaitFor(
        mark, [](const sim::journal::Entry& e) { return e.component == L"kgfnex" && e.Get(L"sub") == L"4"; },
        kGenerous));
    EXPECT_EQ(StepWrites(mark), std::vector<int>{c.index});
  }
}

TEST_F(DelayOverclockTest, ALaterDelayedRequestReplacesTheWaitingOne) {
  Start(sim::kDefaultProfile);
  EXPECT_EQ(m_delay->SetOCStep(1, 2000), 1u);
  Sleep(100);
  EXPECT_EQ(m_delay->SetDCStep(2, 2000), 1u);
  EXPECT_TRUE(WaitForDebugLine(m_debugMark, L"DelayOverclock: delay set exit"));
  EXPECT_TRUE(WaitForDebugLine(m_debugMark, L"DelayOverclock: set dc now in thread"));
  ASSERT_TRUE(sim::journal::WaitFor(
      m_mark, [](const sim::journal::Entry& e) { return e.component == L"kgfnex" && e.Get(L"sub") == L"4"; },
      kGenerous));
  EXPECT_EQ(StepWrites(m_mark), std::vector<int>{5});
  EXPECT_EQ(CountDebugLines(m_debugMark, L"DelayOverclock: delay complete"), 1);
  EXPECT_EQ(CountDebugLines(m_debugMark, L"DelayOverclock: set dc delay 2000"), 1);
}

TEST_F(DelayOverclockTest, DelayedStepZeroOnlyCancels) {
  Start(sim::kDefaultProfile);
  EXPECT_EQ(m_delay->SetOCStep(2, 5000), 1u);
  EXPECT_EQ(m_delay->SetOCStep(0, 300), 1u);
  // The second delay completes and sends nothing; the first never completes.
  EXPECT_TRUE(WaitForDebugLine(m_debugMark, L"DelayOverclock: delay complete"));
  EXPECT_EQ(CountDebugLines(m_debugMark, L"DelayOverclock: delay set exit"), 1);
  EXPECT_TRUE(StepWrites(m_mark).empty());
  EXPECT_EQ(m_delay->GetOCStep(), 0u);
}

TEST_F(DelayOverclockTest, StepsBeyondTheFirmwareAreRefused) {
  Start(sim::kDefaultProfile);  // two OC and two DC steps, no auto step
  EXPECT_EQ(m_delay->SetOCStep(3, 0), 0u);
  EXPECT_TRUE(WaitForDebugLine(m_debugMark, L"DelayOverclock: oc step too large"));
  EXPECT_EQ(m_delay->SetDCStep(3, 0), 0u);
  EXPECT_EQ(m_delay->SetAutoStep(1, 0), 0u);
  EXPECT_TRUE(StepWrites(m_mark).empty());
  EXPECT_EQ(CountDebugLines(m_debugMark, L"DelayOverclock: set dc now"), 0);
}

TEST_F(DelayOverclockTest, ReadingTheStepReplacesThePendingOne) {
  Start(sim::kDefaultProfile);
  EXPECT_EQ(m_delay->SetOCStep(2, 0), 0u);
  ASSERT_TRUE(sim::journal::WaitFor(
      m_mark, [](const sim::journal::Entry& e) { return e.component == L"firmware" && e.event == L"step"; },
      kGenerous));
  EXPECT_EQ(m_delay->GetOCStep(), 2u);
  EXPECT_EQ(m_delay->GetDCStep(), 0u);
}

TEST(DelayOverclockWithoutObject, RefusesEveryRequest) {
  CDelayOverclock delay;  // never initialised: no overclock object
  EXPECT_EQ(delay.SetOCStep(1, 0), 0u);
  EXPECT_EQ(delay.SetDCStep(1, 1000), 0u);
  EXPECT_EQ(delay.SetAutoStep(1, 0), 0u);
  EXPECT_EQ(delay.GetOCStep(), 0u);
}

}  // namespace
