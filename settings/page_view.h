// The setting rows on screen: their lists filled with the entries' texts,
// one mode's page shown in them, and what they show read back for Save.
#pragma once

#include <windows.h>

#include "dialog_controls.h"
#include "setting_rows.h"

namespace quillon {

// Inserts every list row's entries, in list order, by string id.
void FillRowLists(DialogControls& controls, HMODULE resources);

// Selects each list's entry and sets each slider; a row without a value
// shows no selection (lists) or keeps its position (sliders).
void ShowPageValues(DialogControls& controls, const PageValues& values);

// Selection index of each list and position of each slider.
ControlReadings ReadRowControls(DialogControls& controls);

// Puts readings taken before back on the controls.
void ShowRowReadings(DialogControls& controls, const ControlReadings& readings);

}  // namespace quillon
