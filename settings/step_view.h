// The overclock and downclock lists and the Zenthra and Ostrel switches on
// screen: filled from what the firmware offers, a mode's page selected, the
// switches' faces.
#pragma once

#include <windows.h>

#include <string>

#include "step_lists.h"
#include "step_switches.h"

namespace quillon {

// Fills both lists from the fill's entries (item value = the entry's
// value) and shows or hides the rows and switches the fill decided.
void FillStepViews(HWND dialog, const StepControls& steps, HMODULE resources);

// Selects the mode's entry for the page's value and enables or disables
// the list of the mode; whether it is enabled.
bool ShowStepSelection(HWND dialog, int mode, const StepControls& steps, const StepSelection& selection);

// Selection index of the mode's list; -1 for none.
int SelectedStepIndex(HWND dialog, int mode);

// Puts back a selection index read before.
void RestoreStepIndex(HWND dialog, int mode, int index);

// Selects "Off" in both lists.
void SelectStepsOff(HWND dialog);

// The list control of a mode: overclock for mode 1, downclock otherwise.
int StepListId(int mode);

}  // namespace quillon
