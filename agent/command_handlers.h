// The agent window's commands: the mode hot key (WM_COMMAND 92) with its
// mode light, and the settings program's requests (1201, 2338).
#pragma once

#include <windows.h>

#include "timer_ids.h"

namespace agent {

// True when the command was one of the agent's.
bool HandleCommand(HWND window, WPARAM wParam, LPARAM lParam);

void OnLightTimer(HWND window);

}  // namespace agent
