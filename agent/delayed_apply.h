// The delayed-apply thread: a mode chosen with a hot key is applied 2 s
// after the last press, so only the last mode of a quick series reaches
// the machine.
#pragma once

namespace agent {

enum class ApplyTiming { kWait, kDontWait };

// Starts a thread that applies the current mode (caller tag 1) when the
// "WaitableTimer" fires: after 2 s, or at once.
void StartDelayedApply(ApplyTiming timing);

// Stops the last started thread. One still waiting ends within a 100 ms
// slice and applies nothing; one that is applying is waited for (bounded),
// never killed, so the mode-switch lock, the in-progress flag and the
// overclock object are never left half-way. Nothing when no thread was
// started.
void CancelDelayedApply();

// A delayed application is being made right now.
bool IsDelayedApplyInProgress();

// A mode was chosen and waits for its application (main thread only).
bool IsDelayedApplyPending();

}  // namespace agent
