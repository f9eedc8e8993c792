// The agent started as a process on the virtual notebook, shared by the
// end-to-end test files of the agent.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "journal.h"
#include "machine_profile.h"
#include "process_helpers.h"

namespace agenttest {

using sim::journal::Entry;
using sim::journal::Mark;

// Bound for every wait on an effect; never a measure of how long it takes.
inline constexpr DWORD kGenerous = 30000;

std::wstring AgentPath();

// Polls the INI value until it reads as expected or the time-out passes.
bool WaitForIni(const std::wstring& file, const wchar_t* section, const wchar_t* key, const wchar_t* expected);

// What the journal shows since mark.
// Arguments of the driver requests for one firmware method.
std::vector<std::wstring> FirmwareArgs(Mark mark, const wchar_t* method);
// Step indexes the generic-function service was asked to set (1 normal, 2
// and 3 overclock, 4 and 5 downclock, 6 automatic).
std::vector<int> StepWrites(Mark mark);
bool IsFirmwareRequest(const Entry& e, const wchar_t* method, const wchar_t* arg);
bool IsStepWrite(const Entry& e, int index);
// The powrprof calls one process made, of one function.
std::vector<Entry> PowerCalls(Mark mark, DWORD pid, const wchar_t* function);
// Notice codes posted to the notice program (notice "mode" or "step").
std::vector<std::wstring> NoticeCodes(Mark mark, const wchar_t* notice);

std::wstring GuidName(const GUID& guid);

// The user's desktop as the user sees it: the wallpaper Windows shows and
// whether the taskbar hides itself.
std::wstring DesktopWallpaper();
bool TaskbarAutoHidden();
GUID ActiveScheme();

class AgentProcessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  const wchar_t* m_profile = sim::kDefaultProfile;
};

// The agent running on a notebook with its driver; ended by the test.
class RunningAgentTest : public AgentProcessTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the agent and waits until start-up has reached the message
  // loop; its window, or nullptr.
  HWND StartAgent();
  // Closes the agent's window and waits for the process to end.
  bool CloseAgent();

  testsupport::ChildProcess m_agent;
  // Where the agent is started from; a test may set another folder holding
  // a copy of the sim build's agent before SetUp.
  std::wstring m_agentDirectory;
  // The file beside the agent, which it uses while the all-users file says
  // nothing was provisioned.
  std::wstring m_localConfig;
};

// The agent on a provisioned notebook, driven as the settings program and
// the hardware drive it.
class ModeAgentTest : public RunningAgentTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Ini(const wchar_t* section, const wchar_t* key, const wchar_t* value);
  std::wstring ReadIni(const wchar_t* section, const wchar_t* key);

  // What an earlier run of the agent left: a provisioned INI and the mode
  // schemes, made as provisioning makes them (a scheme made already is
  // kept).
  void Provisioned();
  static bool MakeScheme(int mode);
  static bool MakeAllSchemes();
  static bool Activate(int mode);

  // Starts the agent and waits until it has also handled the power source
  // Windows tells every new registration, so nothing of start-up mixes with
  // what a test does next.
  bool Start();
  // The settings program's request: returns once the agent has handled it.
  bool RequestMode(int mode);
  // Returns once the agent's window thread has finished what it was doing.
  bool AgentIdle();
  // Waits until the agent has activated the mode's scheme since mark.
  bool WaitForActivation(Mark mark, int mode);
  // Starts the notice program and waits for its window.
  bool StartNotices();
  // Presses the mode key until the agent takes a press (it ignores one
  // while a delayed application is still finishing); needs "ShowDMsg".
  bool PressModeKeyUntilTaken();

  HWND m_window = nullptr;
  testsupport::ChildProcess m_notices;
};

}  // namespace agenttest
