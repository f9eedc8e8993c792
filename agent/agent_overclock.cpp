#include "agent_overclock.h"

#include "agent_state.h"

namespace agent {

CDelayOverclock& DelayOverclock() {
  // Lives until the process ends; its destructor deletes the overclock
  // object, which un-subclasses the window.
  static CDelayOverclock delayOverclock;
  return delayOverclock;
}

void InitDelayedOverclock() {
  AgentState& a = Agent();
  DelayOverclock().Init(a.window);
  COverClock* overclock = DelayOverclock().overclock();
  a.ocType = overclock ? static_cast<int>(overclock->GetOCType()) : 0;
  a.dcType = overclock ? static_cast<int>(overclock->GetDCType()) : 0;
}

void ReturnToNormalStep() { DelayOverclock().SetOCStep(0, CDelayOverclock::kNoDelay); }

}  // namespace agent
