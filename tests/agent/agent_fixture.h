// The agent started as a process on the virtual notebook, shared by the
// end-to-end test files of the agent.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "machine_profile.h"
#include "process_helpers.h"

namespace agenttest {

// Bound for every wait on an effect; never a measure of how long it takes.
inline constexpr DWORD kGenerous = 30000;

std::wstring AgentPath();

// Polls the INI value until it reads as expected or the time-out passes.
bool WaitForIni(const std::wstring& file, const wchar_t* section, const wchar_t* key, const wchar_t* expected);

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
  // The file beside the agent, which it uses while the all-users file says
  // nothing was provisioned.
  std::wstring m_localConfig;
};

}  // namespace agenttest
