#include "overclock_state.h"

namespace vantor {

OverClockState& State() {
  static OverClockState state;
  return state;
}

void ZeroStepState() {
  OverClockState& s = State();
  s.lastError = 0;
  s.ocStepCount = 0;
  s.dcStepCount = 0;
  s.autoStepCount = 0;
  s.staticOc = FALSE;
  s.gpuStep = FALSE;
  s.requestedIndex = 0;
  s.currentIndex = 0;
  s.forceFlag = 0;
}

}  // namespace vantor
