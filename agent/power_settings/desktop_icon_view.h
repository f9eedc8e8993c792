// The list view that shows the desktop's icons, hosted by the shell's
// desktop window.
#pragma once

#include <windows.h>

namespace agent {

// On Windows 7 the view may live under a "WorkerW" window; otherwise, or
// when none has it, under "Progman". Null when there is none.
HWND FindDesktopIconView();

// Makes the desktop repaint: F5 to the view's parent.
void RefreshDesktop(HWND iconView);

}  // namespace agent
