// The shell's desktop windows that programs look for: "Progman" ("Program
// Manager") holding "SHELLDLL_DefView" holding the icon view
// "SysListView32", and on Windows 7 an empty "WorkerW" beside them. The
// icon view starts hidden when the user's "HideIcons" says so, as the
// shell does at logon.
#pragma once

#include <windows.h>

namespace desktop {

enum class Style { kVista, kSeven };

// True when this session already has them.
bool IsRunning();

bool CreateWindows(HINSTANCE instance, Style style);

}  // namespace desktop
