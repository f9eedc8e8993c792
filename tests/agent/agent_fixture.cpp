#include "agent_fixture.h"

#include "config_file.h"
#include "object_names.h"
#include "registry_values.h"

namespace agenttest {

std::wstring AgentPath() { return testsupport::BuildDirectory() + L"\\sim\\Cellwarden.exe"; }

bool WaitForIni(const std::wstring& file, const wchar_t* section, const wchar_t* key, const wchar_t* expected) {
  const ULONGLONG deadline = GetTickCount64() + kGenerous;
  for (;;) {
    if (kd::config::ReadStringFrom(file, section, key, L"absent") == expected) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(50);
  }
}

void AgentProcessTest::SetUp() { ASSERT_TRUE(sim::ResetMachine(m_profile)); }

void RunningAgentTest::SetUp() {
  AgentProcessTest::SetUp();
  DeleteFileW(kd::config::PrimaryConfigPath().c_str());
  m_localConfig = testsupport::BuildDirectory() + L"\\sim\\Q5N.INI";
  DeleteFileW(m_localConfig.c_str());
}

void RunningAgentTest::TearDown() {
  if (m_agent.IsRunning()) CloseAgent();
  kd::reg::DeleteValue(kd::reg::kShowDMsg);
  kd::reg::DeleteValue(kd::reg::kOcByHotKey);
  DeleteFileW(m_localConfig.c_str());
}

HWND RunningAgentTest::StartAgent() {
  if (!m_agent.Start(AgentPath(), L"")) return nullptr;
  HWND window = testsupport::WaitForWindow(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle, kGenerous);
  // The window exists from the first step of start-up; it answers once the
  // agent is in its message loop.
  DWORD_PTR result = 0;
  if (window && !SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kGenerous, &result)) return nullptr;
  return window;
}

bool RunningAgentTest::CloseAgent() {
  HWND window = FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle);
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  return m_agent.WaitExit(kGenerous, nullptr);
}

}  // namespace agenttest
