/*
 * Decides which optional rows a mode shows, and whether Windows is a Starter edition. Quiet Office
 * gets the icons and presentation rows. Battery Saving gets the sidebar row, plus the desktop row
 * outside Starter. When IsStepRowShown allows, High Performance shows the overclock list and every
 * other mode the downclock list.
 */
#include "row_visibility.h"

#include <windows.h>

#include "mode_table.h"

namespace quillon {

ShownRows RowsShownIn(int mode, bool starterEdition, const StepControls& steps, const StepCapabilities& caps,
                      bool hotKeyOverclock) {
  ShownRows rows;
  rows.hideDesktopIcons = mode == kd::modes::kModeQuietOffice;
  rows.presentationMode = mode == kd::modes::kModeQuietOffice;
  // Starter has no wallpaper to change.
  rows.batterySavingDesktop = mode == kd::modes::kModeBatterySaving && !starterEdition;
  rows.deactivateSidebar = mode == kd::modes::kModeBatterySaving;
  const bool stepRow = IsStepRowShown(mode, steps, caps, hotKeyOverclock);
  rows.overclockList = mode == kd::modes::kModeHighPerformance && stepRow;
  rows.downclockList = mode != kd::modes::kModeHighPerformance && stepRow;
  return rows;
}

bool IsStarterEdition() {
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  // If the version can't be read, the answer is not Starter, so the desktop row stays available.
  if (!::GetVersionExW(&version)) return false;
  DWORD product = 0;
  return ::GetProductInfo(version.dwMajorVersion, version.dwMinorVersion, 0, 0, &product) &&
         product == PRODUCT_STARTER;
}

}  // namespace quillon
