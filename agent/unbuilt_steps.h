// Steps of start-up, removal and shutdown whose units are not in this build
// yet. Each stands at its place in the order and does nothing but log
// "<step> not built" (when diagnostics are on); the units that own them
// replace these definitions.
#pragma once

#include <windows.h>

namespace agent {

// Finishing initialisation.
void DetectModelAndBootScheme();
void CreateCustomPowerSettings();
void StartModeDetectionMonitoring();

// Power events.
// What the custom settings did with a power-setting change: the two that
// the balloon tells the user about.
struct CustomSettingOutcome {
  bool batterySavingDesktopOn = false;  // matched, and its feature is on now
  bool sidebarHidden = false;           // matched, and it just hid the Sidebar
};
CustomSettingOutcome OfferToCustomSettings(const POWERBROADCAST_SETTING& setting);
bool IsBatterySavingDesktopBusy();  // false until the desktop unit exists

// Removal ("-ul").
void RemoveCustomPowerSettings();

}  // namespace agent
