// The gadgets the Sidebar shows: those its settings file lists for the
// user ("%LocalAppData%\Microsoft\Windows Sidebar\Settings.ini": the
// "Root" keys "Section<n>" name the sections "Section <N>", whose
// "PrivateSetting_GadgetName" is the gadget's folder), stacked from the top
// of the gadget window, kGadgetPitch pixels each.
#pragma once

#include <windows.h>

namespace sidebar {

inline constexpr LONG kGadgetPitch = 100;

// Starts every listed gadget (journalled: sidebar gadget).
void StartUserGadgets();
// A click at a point of the gadget window: the gadget there gets it in its
// own coordinates.
void ClickGadgets(POINT point);
void CloseGadgets();

}  // namespace sidebar
