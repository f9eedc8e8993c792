// The agent's custom power settings as a whole: created at every start,
// offered every power-setting notification, removed on uninstall.
#pragma once

#include <windows.h>

namespace agent {

// The mode-detection setting, then the feature settings in their order,
// each listening to the agent window.
void CreateCustomPowerSettings();
// Notifications of the mode-detection setting to the agent window.
void StartModeDetectionMonitoring();

// What the feature settings did with a power-setting change: the two that
// the balloon tells the user about.
struct CustomSettingOutcome {
  bool batterySavingDesktopOn = false;  // matched, and its feature is on now
  bool sidebarHidden = false;           // matched, and it just hid the Sidebar
};
// Each feature setting whose GUID is the record's carries out the value.
CustomSettingOutcome OfferToCustomSettings(const POWERBROADCAST_SETTING& setting);

// True while the battery-saving desktop changes the taskbar; power-source
// changes reported meanwhile are not acted on.
bool IsBatterySavingDesktopBusy();

// Uninstall: features switched off where they must be, every setting
// removed from the system.
void RemoveCustomPowerSettings();

// Process end: notifications unregistered, threads stopped.
void ReleaseCustomPowerSettings();

}  // namespace agent
