// Which rows the dialog shows for a mode: the custom setting rows of modes
// 3 and 4 and the overclock or downclock list row. A row is its label, its
// bullet and its list.
#pragma once

#include "step_lists.h"

namespace quillon {

struct ShownRows {
  bool batterySavingDesktop = false;  // mode 4, not on a Starter edition
  bool deactivateSidebar = false;     // mode 4
  bool hideDesktopIcons = false;      // mode 3
  bool presentationMode = false;      // mode 3
  bool overclockList = false;         // mode 1
  bool downclockList = false;         // modes 2 to 4
};

ShownRows RowsShownIn(int mode, bool starterEdition, const StepControls& steps, const StepCapabilities& caps,
                      bool hotKeyOverclock);

// Windows reports its Starter edition (product type 11).
bool IsStarterEdition();

}  // namespace quillon
