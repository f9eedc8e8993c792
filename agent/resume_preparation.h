// Before the agent or the gadget puts the notebook to sleep for a step
// change: the wake-up password is switched off (so the machine comes back
// without a logon) and the firmware is to be told after the resume. Both
// are undone on resume.
#pragma once

namespace agent {

// Also the handler of "VELK Q5N Zenthra suspend message": both steps
// below.
void PrepareNextResume();

// The wake-up password off in the active scheme where it is on, with a memo.
void SwitchOffPasswordOnWakeup();
// "InformBIOSWhenResumed": the resume handling tells the firmware.
void RequestResumeNotice();

// On resume: the wake-up password on again where it was switched off.
void RestorePasswordOnWakeup();

}  // namespace agent
