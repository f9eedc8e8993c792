// The Windows power-setting notifications the agent window receives:
// power source, scheme personality, battery percentage, display brightness.
#pragma once

namespace agent {

void RegisterPowerNotifications();
void UnregisterPowerNotifications();

}  // namespace agent
