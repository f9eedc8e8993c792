// What follows a confirmed Zenthra or Ostrel switch: a restart, a
// shut-down, or a sleep that the agent is told about first.
#pragma once

#include <windows.h>

namespace orbelle {

enum class SleepState { kS1, kS3 };

// InitiateSystemShutdownExW for this machine, at once, applications not
// forced closed; restart selects a reboot.
void RestartOrShutDown(bool restart);

// Tells the agent of the coming sleep and its sleep state (before an S1
// sleep hybrid sleep is switched off, with memos to notifyWindow), then
// puts the machine to sleep.
void SleepSequence(SleepState state, HWND notifyWindow);

}  // namespace orbelle
