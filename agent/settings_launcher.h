// The settings-program starter: a thread that starts Quillon whenever
// "FindingVista" is set (by "Cellwarden.exe -ui" from the battery meter's
// context menu) and Quillon's window is not open already.
#pragma once

#include <windows.h>

#include <string>

namespace agent {

// "<agentDirectory>\\Quillon.exe".
std::wstring SettingsProgramPath(const std::wstring& agentDirectory);

// Until exitEvent is set: each time findingVista (auto reset) is set and no
// settings window is open, starts the program without waiting for it.
void RunSettingsLauncher(const std::wstring& programPath, HANDLE findingVista, HANDLE exitEvent);

// Starts the thread on the agent's "FindingVista" and "VELKQ5NExitEvent".
// A thread that cannot be created is reported to the user; the agent runs
// on without it.
void StartSettingsLauncherThread();

}  // namespace agent
