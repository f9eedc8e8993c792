// The agent's overclock steps: its one CDelayOverclock object, which owns
// the process's COverClock.
#pragma once

#include <optional>

#include "delay_overclock.h"

namespace agent {

CDelayOverclock& DelayOverclock();

// Start-up: binds the overclock object to the agent window and records the
// firmware's overclock and downclock types (0 without an object).
void InitDelayedOverclock();

// Shutdown: the processor back to its normal step, at once.
void ReturnToNormalStep();

// At start-up, on suspend and at the end of the session: forgets the stored
// overclock and downclock choices (unless a boot delay is configured) and
// returns the processor to its normal step, unless a dynamic step type is in
// force.
void ResetOverclockSetting();

// The delay of a step from "BootDelay" (seconds): at once (kNoDelayAlt)
// without one, else in milliseconds, a value beyond 32 bits held at the
// longest delay there is rather than wrapped round to a short one.
DWORD BootDelayToMs(std::optional<DWORD> seconds);

// True for the overclock types 1 to 4 and the downclock types 1, 3, 4 and 5,
// whose steps take effect only after a restart or a sleep.
bool IsDynamicOverclock(int ocType);
bool IsDynamicDownclock(int dcType);

}  // namespace agent
