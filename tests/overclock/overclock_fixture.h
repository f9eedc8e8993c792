// What every COverClock test needs: a reset notebook, a window of the test
// thread to own the object and receive its notifications, the vantor log
// switched on, and readers for what reached the firmware and the debugger.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "debug_journal.h"
#include "journal.h"
#include "unique_handle.h"

namespace overclock_test {

// The agent's message id.
inline constexpr UINT kNotifyMessage = WM_USER + 199;

// Whether a reset keeps the notebook's GPU driver library.
enum class GpuLibrary { kRemoved, kAsProfiled };

struct Notification {
  WPARAM wParam;
  LPARAM lParam;
};

class OverClockTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new machine of the profile, with its journals marked. The firmware
  // tests run without the GPU library unless asked to keep it.
  void Reset(const wchar_t* profile, GpuLibrary gpu = GpuLibrary::kRemoved);
  void SetFirmware(const wchar_t* name, DWORD value);
  void SetOnMains(bool onMains);

  // Notifications posted to the window since the last take.
  std::vector<Notification> TakeNotifications();
  // Indexes the firmware was asked to set since the last mark.
  std::vector<int> StepWrites();
  // Generic-function requests of a sub since the mark.
  int RequestCount(int sub);
  // Debug lines since the mark; WaitForLine is for lines of other threads.
  bool HasLine(const std::wstring& text);
  bool WaitForLine(const std::wstring& text);
  void Mark();
  DWORD FirmwareStep();

  kd::UniqueHwnd m_owner;
  HWND m_window = nullptr;
  sim::journal::Mark m_journalMark = 0;
  sim::debug_journal::Mark m_debugMark = 0;
};

// Runs one case of this program (its full name, disabled cases included)
// in a child process and expects it to pass: for cases that need a process
// in which no overclock object was made yet, since the GPU object and the
// library's binding last for the process. The child uses the notebook while
// the calling test holds its lock.
void RunCaseInOwnProcess(const std::wstring& name);

}  // namespace overclock_test
