#include "switch_actions.h"

#include <powrprof.h>

#include "debug_log.h"
#include "object_names.h"
#include "resume_preparation.h"
#include "suspend_state.h"
#include "system_restart.h"

namespace quillon {

SwitchGuard::Owned SwitchGuard::Create(const wchar_t* name) {
  Owned mutex;
  mutex.handle.reset(::CreateMutexW(nullptr, TRUE, name));
  // An existing mutex is opened, not owned.
  mutex.owned = mutex.handle.valid() && ::GetLastError() != ERROR_ALREADY_EXISTS;
  return mutex;
}

void SwitchGuard::Release(Owned& mutex) {
  // Owned mutexes are released before they are closed, so another
  // program still holding a handle never finds them abandoned.
  if (mutex.owned) ::ReleaseMutex(mutex.handle.get());
  mutex.owned = false;
  mutex.handle.reset();
}

SwitchGuard::SwitchGuard() {
  m_suspend = Create(kd::names::kSuspendMutex);
  m_dialog = Create(kd::names::kMsgDlgMutex);
  m_held = m_dialog.owned;
}

SwitchGuard::~SwitchGuard() {
  Release(m_dialog);
  Release(m_suspend);
}

namespace {

// Before a sleep the firmware drives: back without a logon, and the
// firmware told of the resume.
void PrepareSleep(bool zenthra) {
  if (zenthra) kd::kSettingsLog(L"turbo step 1");
  agent::SwitchOffPasswordOnWakeup();
  if (zenthra) kd::kSettingsLog(L"turbo step 2");
  agent::RequestResumeNotice();
  if (zenthra) kd::kSettingsLog(L"turbo step 3");
}

bool SuspendS1() {
  kd::UniqueHandle event = OpenSleepPolicyEvent();
  if (!event) return false;
  return CSuspendState(event.get()).SuspendS1();
}

}  // namespace

bool PerformAfterSwitch(AfterSwitch after, bool zenthra) {
  switch (after) {
    case AfterSwitch::kRestart:
      agent::ForcedRestart(kd::kSettingsLog);
      return true;
    case AfterSwitch::kShutdown:
      agent::ForcedShutdown(kd::kSettingsLog);
      return true;
    case AfterSwitch::kSleep:
      PrepareSleep(false);
      ::SetSuspendState(FALSE, FALSE, FALSE);
      return true;
    case AfterSwitch::kSuspendS1:
      PrepareSleep(zenthra);
      return SuspendS1();
    case AfterSwitch::kNothing:
      break;
  }
  return true;
}

bool RestoreSleepPolicyAfterS1() {
  kd::UniqueHandle event = OpenSleepPolicyEvent();
  if (!event || ::WaitForSingleObject(event.get(), CSuspendState::kEventWaitMs) != WAIT_OBJECT_0) return false;
  return CSuspendState(event.get()).RestoreS3Policy();
}

}  // namespace quillon
