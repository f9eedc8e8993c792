// The balloon that tells the user which battery-saving features the
// active mode switched on, shown from the agent window's notification icon
// for 10 s.
#pragma once

namespace agent {

// batterySavingDesktop: the battery-saving desktop came on; sidebarHidden:
// the Sidebar was just hidden.
void ShowBalloon(bool batterySavingDesktop, bool sidebarHidden);

}  // namespace agent
