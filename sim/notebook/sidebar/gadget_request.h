// How Windows' desktop-gadget class hands a gadget to the running Sidebar:
// WM_COPYDATA to the Sidebar's window with the gadget's folder (zero-ended
// UTF-16); the Sidebar answers the run method's HRESULT. Shared by
// sidebar.exe and the notebook's desktop-gadget server.
#pragma once

#include <windows.h>

namespace sidebar {

inline constexpr ULONG_PTR kRunGadgetData = 0x52554E47;  // "RUNG"
// The run method's answer for a gadget the Sidebar already shows.
inline constexpr HRESULT kAlreadyRunning = static_cast<HRESULT>(0x8004131F);

// The window that takes the request: Windows 7's HTML host window, or
// Vista's Sidebar window.
inline HWND FindRequestWindow() {
  if (HWND host = ::FindWindowW(L"SideBar_HTMLHostWindow", nullptr)) return host;
  return ::FindWindowW(L"SidebarFrameWindow", L"Windows Sidebar");
}

}  // namespace sidebar
