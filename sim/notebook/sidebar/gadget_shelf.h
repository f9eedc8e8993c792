// The gadgets the Sidebar shows: those its settings file lists for the
// user (sidebar_settings.h) and those Windows' desktop-gadget class hands
// it, stacked from the top of the gadget window, kGadgetPitch pixels each.
#pragma once

#include <windows.h>

#include <string>

namespace sidebar {

inline constexpr LONG kGadgetPitch = 100;
inline constexpr LONG kGadgetWidth = 150;
// Posted to the Sidebar's window to place the gadgets it was handed.
inline constexpr UINT kPlaceGadgetsMessage = WM_APP + 1;

// Starts every listed gadget (journalled: sidebar gadget).
void StartUserGadgets();
// A gadget handed to the Sidebar: kAlreadyRunning when it shows one of
// that folder, a failure when the folder holds no gadget; otherwise it is
// recorded in the settings file and placed when the Sidebar's window gets
// kPlaceGadgetsMessage (journalled: sidebar run-gadget).
HRESULT RunGadget(const std::wstring& folder, HWND window);
// Starts the gadgets handed over and records where each was placed.
void PlaceHandedGadgets();
// A click at a point of the gadget window: the gadget there gets it in its
// own coordinates.
void ClickGadgets(POINT point);
void CloseGadgets();

}  // namespace sidebar
