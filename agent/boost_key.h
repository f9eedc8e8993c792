// The boost key (hot-key event 112): Zenthra's overclock step or Ostrel's
// (Quovi) downclock step on or off, by the firmware's step types, and the
// timers that carry the change to the firmware.
#pragma once

#include <windows.h>

namespace agent {

void OnBoostKey(HWND window);

// Timer 3 (overclock type 2), 5 (Zenthra), 6 (Quovi).
void OnBoostToggleTimer(HWND window);
void OnZenthraTimer(HWND window);
void OnQuoviTimer(HWND window);

}  // namespace agent
