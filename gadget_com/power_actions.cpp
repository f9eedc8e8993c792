/*
 * Carries out a power step: a restart or shut-down through the system shutdown call, or a sleep
 * preceded by messages to the agent window. The agent window is looked up by class and title each
 * time; when it is absent the messages are skipped but the sleep still happens.
 */
#include "power_actions.h"

#include <powrprof.h>

#include "hybrid_sleep.h"
#include "object_names.h"
#include "orbelle_module.h"
#include "unique_handle.h"

namespace orbelle {
namespace {

// Lets the agent act on a message before the next step.
constexpr DWORD kAgentPauseMs = 100;
// Asks to be among the last programs told of the shut-down, no retry.
constexpr DWORD kShutdownLevel = 0x100;

enum SleepPolicy : WPARAM { kPolicyS1 = 1, kPolicyS3 = 3 };

// Failures are ignored here; callers go on to the power call either way.
void EnableShutdownPrivilege() {
  kd::UniqueHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) return;
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) return;
  ::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
}

HWND AgentWindow() { return ::FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle); }

void TellAgentSleepPolicy(SleepPolicy policy) {
  // SendMessageW waits for the agent to handle the message; the pause follows even when no agent
  // window exists.
  if (HWND agent = AgentWindow()) ::SendMessageW(agent, Module().SleepPolicyMessage(), policy, 0);
  ::Sleep(kAgentPauseMs);
}

}  // namespace

void RestartOrShutDown(bool restart) {
  EnableShutdownPrivilege();
  ::SetProcessShutdownParameters(kShutdownLevel, SHUTDOWN_NORETRY);
  ::InitiateSystemShutdownExW(nullptr, nullptr, 0, FALSE, restart ? TRUE : FALSE, 0);
}

void SleepSequence(SleepState state, HWND notifyWindow) {
  if (HWND agent = AgentWindow()) {
    ::SendMessageW(agent, Module().ZenthraSuspendMessage(), 0, 0);
    ::Sleep(kAgentPauseMs);
  }
  // Only S1 switches hybrid sleep off, and does so before the agent hears the policy.
  if (state == SleepState::kS1) {
    SwitchHybridSleepOff(notifyWindow);
    TellAgentSleepPolicy(kPolicyS1);
  } else {
    TellAgentSleepPolicy(kPolicyS3);
  }
  EnableShutdownPrivilege();
  ::SetSuspendState(FALSE, FALSE, FALSE);
}

}  // namespace orbelle
