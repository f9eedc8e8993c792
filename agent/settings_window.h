// The settings program's window, as the agent sees it: it may be open, and
// it is told about changes with WM_COMMAND (code << 16) + 2339.
#pragma once

#include <windows.h>

namespace agent {

HWND FindSettingsWindow();

// Posts the code to the settings window if it is open.
void NotifySettingsWindow(WORD code);

}  // namespace agent
