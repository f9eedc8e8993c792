// CDelayOverclock against the virtual notebook's generic-function service:
// what reaches the firmware, and when.
#include "delay_overclock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_journal.h"
#include "journal.h"
#include "machine_profile.h"
#include "unique_handle.h"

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
    m_delay.reset();
    if (m_window) DestroyWindow(m_window);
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
  // A delayed OC step waits while the firmware is still at the normal step.
  Start(sim::kDefaultProfile);
  EXPECT_EQ(m_delay->SetOCStep(2, 2000), 1u);
  EXPECT_EQ(m_delay->GetOCStep(), 0u);
  EXPECT_EQ(m_delay->GetDCStep(), 0u);
  // The firmware's answer replaced the pending step: the delay sends nothing.
  EXPECT_TRUE(WaitForDebugLine(m_debugMark, L"DelayOverclock: delay complete"));
  m_delay->Release();  // waits for the delay thread to end
  EXPECT_EQ(CountDebugLines(m_debugMark, L"DelayOverclock: set oc now in thread"), 0);
  EXPECT_TRUE(StepWrites(m_mark).empty());

  // A step the firmware holds back until an S1 sleep is not the step in
  // force: the answer is the firmware's, not the one asked for.
  Start(L"dynamic");  // OC type 4
  EXPECT_EQ(m_delay->SetOCStep(2, 0), 0u);
  ASSERT_TRUE(sim::journal::WaitFor(
      m_mark, [](const sim::journal::Entry& e) { return e.component == L"firmware" && e.event == L"step-pending"; },
      kGenerous));
  EXPECT_EQ(m_delay->GetOCStep(), 0u);
}

// The window thread and the delay threads use the one overclock object at
// the same time.
TEST_F(DelayOverclockTest, OverlappingImmediateRequestsEachReachTheFirmware) {
  Start(sim::kDefaultProfile);  // OC and DC type 2: every step at once
  constexpr int kRounds = 100;
  struct Worker {
    CDelayOverclock* delay;
    HANDLE go;
    bool oc;
  };
  auto run = [](void* p) -> DWORD {
    const Worker& w = *static_cast<Worker*>(p);
    WaitForSingleObject(w.go, INFINITE);
    for (int i = 0; i < kRounds; ++i) {
      const unsigned long step = 1 + i % 2;
      if (w.oc) {
        w.delay->SetOCStep(step, 0);
      } else {
        w.delay->SetDCStep(step, CDelayOverclock::kNoDelayAlt);
        w.delay->GetOCStep();
      }
    }
    return 0;
  };
  kd::UniqueHandle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Worker oc{m_delay.get(), go.get(), true};
  Worker dc{m_delay.get(), go.get(), false};
  kd::UniqueHandle threads[] = {kd::UniqueHandle(CreateThread(nullptr, 0, run, &oc, 0, nullptr)),
                                kd::UniqueHandle(CreateThread(nullptr, 0, run, &dc, 0, nullptr))};
  ASSERT_TRUE(threads[0] && threads[1]);
  SetEvent(go.get());
  const HANDLE handles[] = {threads[0].get(), threads[1].get()};
  ASSERT_EQ(WaitForMultipleObjects(2, handles, TRUE, 10 * 60 * 1000), WAIT_OBJECT_0);

  // Each Set call wrote its own index once: OC 1 and 2 are indexes 2 and 3,
  // DC 1 and 2 are 4 and 5.
  std::vector<int> writes = StepWrites(m_mark);
  std::sort(writes.begin(), writes.end());
  std::vector<int> expected;
  for (int index = 2; index <= 5; ++index) expected.insert(expected.end(), kRounds / 2, index);
  EXPECT_EQ(writes, expected);
  // A call that timed out waiting for its answer posts no notification.
  int notifications = 0;
  MSG msg;
  while (PeekMessageW(&msg, m_window, CDelayOverclock::kNotifyMessage, CDelayOverclock::kNotifyMessage, PM_REMOVE)) {
    ++notifications;
  }
  EXPECT_EQ(notifications, 2 * kRounds);
}

TEST(DelayOverclockWithoutObject, RefusesEveryRequest) {
  CDelayOverclock delay;  // never initialised: no overclock object
  EXPECT_EQ(delay.SetOCStep(1, 0), 0u);
  EXPECT_EQ(delay.SetDCStep(1, 1000), 0u);
  EXPECT_EQ(delay.SetAutoStep(1, 0), 0u);
  EXPECT_EQ(delay.GetOCStep(), 0u);
}

}  // namespace
