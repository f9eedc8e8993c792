// The "-ul" path: removes what the suite left in Windows before the
// uninstaller deletes the files.
#pragma once

#include <windows.h>

namespace agent {

void RemoveSuiteTraces();

// Deletes a suite scheme and points every battery-meter slot that showed
// it back at Windows' own scheme. True when the scheme was deleted.
bool DeleteSchemeAndFlyoutSlots(const GUID& scheme);

}  // namespace agent
