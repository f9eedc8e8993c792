// Steps of start-up, removal and shutdown whose units are not in this build
// yet. Each stands at its place in the order and does nothing but log
// "<step> not built" (when diagnostics are on); the units that own them
// replace these definitions.
#pragma once

namespace agent {

// Instance initialisation.
void LaunchInUserSession();          // "%s\\Cellwarden.exe -lid" in the console session
void StartSettingsLauncherThread();  // waits on "FindingVista", starts the settings program

// Finishing initialisation.
void DetectModelAndBootScheme();
void RefreshStepState();  // the current overclock and downclock steps read back
void ApplyActiveModeOrProvision();  // [Q5N] "INIT": detect the mode, or provision the schemes
void CreateCustomPowerSettings();
void SyncSwitchableGraphics();
void StartModeDetectionMonitoring();

// Removal ("-ul").
void ApplyModeZero();
void RemoveCustomPowerSettings();

}  // namespace agent
