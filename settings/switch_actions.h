// What the dialog does to the machine around a Zenthra or Ostrel switch:
// the named mutex pair that makes a click one critical section, the
// restart, shut-down, sleep and S1 suspend after it, and the sleep-policy
// restore after an S1 resume.
#pragma once

#include "step_switches.h"
#include "unique_handle.h"

namespace quillon {

// "VELK Q5N Suspend Mutex" then "VELKQ5N_MsgDlgMutexName", both created
// initially owned. Held while the second did not exist before; both are
// released (where owned) and closed when the guard goes.
class SwitchGuard {
 public:
  SwitchGuard();
  ~SwitchGuard();
  SwitchGuard(const SwitchGuard&) = delete;
  SwitchGuard& operator=(const SwitchGuard&) = delete;

  bool held() const { return m_held; }

 private:
  struct Owned {
    kd::UniqueHandle handle;
    bool owned = false;
  };
  static Owned Create(const wchar_t* name);
  static void Release(Owned& mutex);

  Owned m_suspend;
  Owned m_dialog;
  bool m_held = false;
};

// After an accepted switch. Sleep and S1 first switch the wake-up password
// off and ask for the firmware to be told after the resume. False only when
// the S1 suspend could not be made. zenthra: the Zenthra switch's lines.
bool PerformAfterSwitch(AfterSwitch after, bool zenthra);

// After a resume with a type-4 step: waits for "Q5N_SS_EVENT" and puts S3
// and hybrid sleep back. False when the event was not obtained or the
// policy not written.
bool RestoreSleepPolicyAfterS1();

}  // namespace quillon
