// The agent's overclock steps: its one CDelayOverclock object, which owns
// the process's COverClock.
#pragma once

#include "delay_overclock.h"

namespace agent {

CDelayOverclock& DelayOverclock();

// Start-up: binds the overclock object to the agent window and records the
// firmware's overclock and downclock types (0 without an object).
void InitDelayedOverclock();

// Shutdown: the processor back to its normal step, at once.
void ReturnToNormalStep();

}  // namespace agent
