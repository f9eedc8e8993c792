// The switchable-graphics key: the notebook's graphics between the
// discrete card, the integrated one and a choice by power source, written
// as a power setting into every scheme.
#pragma once

#include <windows.h>

namespace agent {

enum class GraphicsState : int { kDiscrete = 0, kIntegrated = 1, kPowerDetection = 2 };

// The state a pair of the setting's values stands for; a pair of no state
// is decided by the power source (mains integrated, battery discrete).
GraphicsState GraphicsStateFromValues(DWORD ac, DWORD dc, bool onMains);

// Start-up: the state from the active scheme, written into every scheme.
void SyncSwitchableGraphics();

// Hot-key event 180: asks the user, then changes the state.
void OnSwitchableGraphicsKey(HWND window);

// Timer 2: the state into every scheme, and the active one again.
void OnSwitchableGraphicsTimer(HWND window);

}  // namespace agent
