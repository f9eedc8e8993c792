// Steps of start-up, removal and shutdown whose units are not in this build
// yet. Each stands at its place in the order and does nothing but log
// "<step> not built" (when diagnostics are on); the units that own them
// replace these definitions.
#pragma once

#include <windows.h>

namespace agent {

// Instance initialisation.
void LaunchInUserSession();          // "%s\\Cellwarden.exe -lid" in the console session
void StartSettingsLauncherThread();  // waits on "FindingVista", starts the settings program

// Finishing initialisation.
void DetectModelAndBootScheme();
void CreateCustomPowerSettings();
void SyncSwitchableGraphics();
void StartModeDetectionMonitoring();

// Provisioning on the first install.
void RegisterBatteryMeterContextMenu();

// Power events.
void OfferToCustomSettings(const POWERBROADCAST_SETTING& setting);
bool IsBatterySavingDesktopBusy();  // false until the desktop unit exists
void RestoreS3SleepPolicy();

// Removal ("-ul").
void RemoveCustomPowerSettings();

}  // namespace agent
