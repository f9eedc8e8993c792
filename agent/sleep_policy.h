// The agent's uses of the sleep-policy component: the gadget server's
// requests, the S1 suspend of the type-4 steps and the S3 restore on
// resume.
#pragma once

#include <windows.h>

namespace agent {

// "VELK Q5N Sleep Policy message": wParam 1 sets the S1 policy, 3 restores
// S3.
void OnSleepPolicyMessage(WPARAM request);

// Suspends in S1 for a type-4 step; false when the suspend was not made.
bool SuspendToS1();

// Suspends in Windows' sleep state (S3) for a type-3 step.
void SuspendToS3();

// After a resume with a type-4 step: S3, hybrid sleep and the policy back.
void RestoreS3SleepPolicy();

// At start-up: what an earlier suspend switched off and never got back
// (the agent ended before the resume) is switched on again.
void RestoreLeftoverSleepMemos();

}  // namespace agent
