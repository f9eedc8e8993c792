// The sleep-policy component: switches the machine's sleep policy to the
// light S1 state, suspends it there (some firmware step types take effect
// only through S1), and restores S3, hybrid sleep and their memos
// afterwards. The agent and the settings program both use it and take
// turns through the event "Q5N_SS_EVENT".
#pragma once

#include <windows.h>

#include "unique_handle.h"

// Creates or opens "Q5N_SS_EVENT" (manual reset, initially signalled: the
// component is free). Null when neither works.
kd::UniqueHandle OpenSleepPolicyEvent();

class CSuspendState {
 public:
  // How long a user waits for the other program's use of the component.
  static constexpr DWORD kEventWaitMs = 2000;

  // event: "Q5N_SS_EVENT", held open by the caller for the object's life.
  explicit CSuspendState(HANDLE event) : m_event(event) {}

  // Waits for the event, switches hybrid sleep off, sets the S1 policy and
  // suspends. True when the suspend was requested successfully.
  bool SuspendS1();
  // The S1 policy: the registry's lowest sleep state and the administrator
  // policy's minimum and maximum. True when the policy reads back as S1.
  bool SetSleepPolicyS1();
  // Hybrid sleep back on where it was switched off, and the administrator
  // policy back to S3. True when the policy was written.
  bool RestoreS3Policy();
  // Switches hybrid sleep off in the active scheme, with a memo per power
  // source that it was on.
  void DisableHybridSleep();
  // Switches hybrid sleep on again where a memo says so, and deletes it.
  void RestoreHybridSleep();

 private:
  // "SuspendState: ..." when "ShowDMsg" is set, read at the object's first
  // line.
  void Log(const wchar_t* text, int number = -1);
  void WriteLowestSleepStateS1();

  HANDLE m_event;
  bool m_debugRead = false;
  bool m_debugOn = false;
};
