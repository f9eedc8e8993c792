#include "sleep_policy.h"

#include <powrprof.h>

#include "debug_log.h"
#include "resume_preparation.h"
#include "suspend_state.h"

namespace agent {
namespace {

constexpr WPARAM kRequestS1 = 1;
constexpr WPARAM kRequestS3 = 3;

// Waits for the other program's use of the component, then restores S3.
bool WaitAndRestoreS3(HANDLE event) {
  if (event == nullptr || ::WaitForSingleObject(event, CSuspendState::kEventWaitMs) != WAIT_OBJECT_0) return false;
  return CSuspendState(event).RestoreS3Policy();
}

}  // namespace

void OnSleepPolicyMessage(WPARAM request) {
  kd::UniqueHandle event = OpenSleepPolicyEvent();
  switch (request) {
    case kRequestS1:
      kd::kAgentLog(CSuspendState(event.get()).SetSleepPolicyS1() ? L"WM_SETSLEEPPOLICY_MESSAGE - S1 succeed."
                                                                  : L"WM_SETSLEEPPOLICY_MESSAGE - S1 failed !!!");
      break;
    case kRequestS3:
      kd::kAgentLog(WaitAndRestoreS3(event.get()) ? L"WM_SETSLEEPPOLICY_MESSAGE - S3 succeed."
                                                  : L"WM_SETSLEEPPOLICY_MESSAGE - S3 failed !!!");
      break;
    default:
      kd::kAgentLog(L"WM_SETSLEEPPOLICY_MESSAGE - unknown wparam !!!");
      break;
  }
}

bool SuspendToS1() {
  kd::UniqueHandle event = OpenSleepPolicyEvent();
  if (!event) return false;
  return CSuspendState(event.get()).SuspendS1();
}

void SuspendToS3() { ::SetSuspendState(FALSE, FALSE, FALSE); }

void RestoreS3SleepPolicy() {
  kd::UniqueHandle event = OpenSleepPolicyEvent();
  kd::kAgentLog(WaitAndRestoreS3(event.get()) ? L"restore S3 success=====" : L"restore S3 failed=====");
}

void RestoreLeftoverSleepMemos() {
  RestorePasswordOnWakeup();
  kd::UniqueHandle event = OpenSleepPolicyEvent();
  CSuspendState(event.get()).RestoreHybridSleep();
}

}  // namespace agent
