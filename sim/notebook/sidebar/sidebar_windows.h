// The Windows Sidebar's top-level windows as the agent finds them. Vista's
// Sidebar is one window titled "Windows Sidebar"; Windows 7's hosts its
// gadgets in a window of class "SideBar_HTMLHostWindow" and one of class
// "GadgetHost". WM_CLOSE to any of them ends the Sidebar; every close and
// session-end message is journalled (component "sidebar").
#pragma once

#include <windows.h>

namespace sidebar {

enum class Style { kVista, kSeven };

// True when a Sidebar of this style already runs.
bool IsRunning(Style style);

// Creates the windows of the style; false when one cannot be made.
bool CreateWindows(HINSTANCE instance, Style style);

}  // namespace sidebar
