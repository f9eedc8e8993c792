// The agent's entry in the Windows battery meter's context menu: subkey "1"
// of the meter's ContextMenu key, naming the agent by its string and icon
// and running it with "-ui", which opens the settings program.
#pragma once

#include <string>

namespace agent {

// Attempts at writing the entry before registration gives up, so that a
// registry that keeps refusing cannot hold up start-up.
inline constexpr int kContextMenuAttempts = 10;

// Replaces whatever entries "1" to "6" were there by the agent's one entry
// and records [Q5N] "LaunchPoint" = "1". A ContextMenu key that cannot be
// created is reported to the user; false on any failure.
bool RegisterBatteryMeterContextMenu(const std::wstring& agentDirectory);

// Deletes entries "1" to "6" (the uninstaller's removal, and the first step
// of registration).
void RemoveBatteryMeterContextMenu();

}  // namespace agent
