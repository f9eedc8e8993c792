// The agent window's commands: the mode hot key (WM_COMMAND 92) with its
// mode light, and the settings program's requests (1201, 2338).
#pragma once

#include <windows.h>

namespace agent {

// Timer of the agent window that switches the mode light off again.
inline constexpr UINT_PTR kLightTimer = 1;

// True when the command was one of the agent's.
bool HandleCommand(HWND window, WPARAM wParam, LPARAM lParam);

void OnLightTimer(HWND window);

}  // namespace agent
