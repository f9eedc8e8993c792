#include "mode_state.h"

namespace agent {

ModeState& Modes() {
  static ModeState state;
  return state;
}

int CurrentMode() { return Modes().current; }

void SetCurrentMode(int mode) { Modes().current = mode; }

}  // namespace agent
