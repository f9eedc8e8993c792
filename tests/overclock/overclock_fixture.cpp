/*
 * Sets up the world for every COverClock test and reads back what happened in it. SetUp turns the
 * debug log on through the registry, removes any disable value, resets the notebook and creates an
 * owner window on the test thread. TearDown destroys the window and removes both values. Reset and
 * Mark place marks in the request journal and the debug journal, so StepWrites, RequestCount and
 * HasLine see only entries made after the last mark. Notifications are taken straight from the
 * test thread's queue, which Mark also empties.
 */
#include "overclock_fixture.h"

#include "firmware.h"
#include "machine_profile.h"
#include "process_helpers.h"
#include "registry_values.h"

namespace overclock_test {
namespace {

constexpr wchar_t kWindowClass[] = L"VantorTestOwner";
// The bound WaitForLine passes when waiting for a line written by another thread.
constexpr DWORD kJournalWaitMs = 10000;

void RegisterOwnerClass() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kWindowClass;
  ::RegisterClassW(&wc);
}

}  // namespace

void OverClockTest::SetUp() {
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
  // A disable value left by an earlier test would zero every step count.
  kd::reg::DeleteValue(kd::reg::kDisableOcDc);
  Reset(sim::kDefaultProfile);
  RegisterOwnerClass();
  m_owner.reset(::CreateWindowExW(0, kWindowClass, L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr));
  m_window = m_owner.get();
  ASSERT_NE(m_window, nullptr);
}

void OverClockTest::TearDown() {
  m_owner.reset();
  kd::reg::DeleteValue(kd::reg::kDisableOcDc);
  kd::reg::DeleteValue(kd::reg::kShowDMsg);
}

void OverClockTest::Reset(const wchar_t* profile, GpuLibrary gpu) {
  ASSERT_TRUE(sim::ResetMachine(profile));
  // The firmware steps alone, unless the GPU's share is what is tested.
  if (gpu == GpuLibrary::kRemoved) {
    ASSERT_TRUE(sim::WriteMachineDword(L"Gpu", L"LibraryPresent", 0));
  }
  // Marks after the reset, so the reset's own journal entries are not counted.
  Mark();
}

void OverClockTest::SetFirmware(const wchar_t* name, DWORD value) {
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, name, value));
}

void OverClockTest::SetOnMains(bool onMains) {
  sim::PowerSource source = sim::ReadPowerSource();
  source.onMains = onMains;
  ASSERT_TRUE(sim::WritePowerSource(source));
}

std::vector<Notification> OverClockTest::TakeNotifications() {
  std::vector<Notification> taken;
  MSG msg;
  // Takes only this window's notify messages, in the order they were posted, and returns an empty
  // vector when none are queued.
  while (::PeekMessageW(&msg, m_window, kNotifyMessage, kNotifyMessage, PM_REMOVE)) {
    taken.push_back({msg.wParam, msg.lParam});
  }
  return taken;
}

std::vector<int> OverClockTest::StepWrites() {
  std::vector<int> writes;
  for (const sim::journal::Entry& e : sim::journal::ReadSince(m_journalMark)) {
    if (e.component == L"kgfnex" && e.event == L"request" && e.Get(L"sub") == L"4") {
      // Requests with sub 4 are the step writes, and "arg" holds the index. std::stoi throws if
      // the entry's arg is not a number.
      writes.push_back(std::stoi(e.Get(L"arg")));
    }
  }
  return writes;
}

int OverClockTest::RequestCount(int sub) {
  int count = 0;
  for (const sim::journal::Entry& e : sim::journal::ReadSince(m_journalMark)) {
    // The sub is compared as decimal text, so RequestCount(11) matches only "11".
    if (e.component == L"kgfnex" && e.event == L"request" && e.Get(L"sub") == std::to_wstring(sub)) ++count;
  }
  return count;
}

bool OverClockTest::HasLine(const std::wstring& text) {
  for (const sim::debug_journal::Line& line : sim::debug_journal::ReadSince(m_debugMark)) {
    // Needs an exact whole-line match and does not wait, so a line still to be written by another
    // thread is missed.
    if (line.text == text) return true;
  }
  return false;
}

bool OverClockTest::WaitForLine(const std::wstring& text) {
  return sim::debug_journal::WaitFor(
      m_debugMark, [&](const sim::debug_journal::Line& line) { return line.text == text; }, kJournalWaitMs);
}

void OverClockTest::Mark() {
  m_journalMark = sim::journal::CurrentMark();
  m_debugMark = sim::debug_journal::CurrentMark();
  // Draining here makes a later TakeNotifications return only what was posted after this mark.
  TakeNotifications();
}

// Reads the firmware's current state rather than the journal, so the mark does not affect it.
DWORD OverClockTest::FirmwareStep() { return sim::firmware::ReadState().step; }

void RunCaseInOwnProcess(const std::wstring& name) {
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  testsupport::ChildProcess child;
  // The disabled-tests flag lets a DISABLED_ case run when it is named in the filter.
  ASSERT_TRUE(child.Start(self, L"--gtest_filter=" + name + L" --gtest_also_run_disabled_tests --gtest_color=no"));
  // Starts at 1 so a child whose exit code is never filled in still fails the check.
  DWORD exitCode = 1;
  ASSERT_TRUE(child.WaitExit(120000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace overclock_test
