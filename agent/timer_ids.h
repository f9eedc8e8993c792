// The agent window's timers. Each kills itself when it fires, and each
// start first kills a pending one of the same id, so repeated key presses
// within the period restart it.
#pragma once

#include <windows.h>

namespace agent {

inline constexpr UINT_PTR kLightTimer = 1;              // mode light off
inline constexpr UINT_PTR kSwitchableGraphicsTimer = 2; // write the graphics setting
inline constexpr UINT_PTR kBoostToggleTimer = 3;        // overclock type 2 step
inline constexpr UINT_PTR kZenthraTimer = 5;            // Zenthra step
inline constexpr UINT_PTR kQuoviTimer = 6;              // Quovi step

// The period of the key timers 2, 3, 5 and 6.
inline constexpr UINT kKeyTimerMs = 2000;

// Kills a pending timer of the id and starts it again.
inline void RestartTimer(HWND window, UINT_PTR id, UINT ms) {
  ::KillTimer(window, id);
  ::SetTimer(window, id, ms, nullptr);
}

}  // namespace agent
