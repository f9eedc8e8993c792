// The firmware hot-key service's registered message: boost key, switchable
// graphics key, HDMI plugged in and unplugged.
#pragma once

#include <windows.h>

namespace agent {

// False for an event code the agent does not answer.
bool HandleHotkeyEvent(HWND window, WPARAM code);

}  // namespace agent
