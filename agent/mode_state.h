// The agent's current mode (0 to 4), shared by the window thread, the
// delayed-apply thread and the device-control thread.
#pragma once

namespace agent {

int CurrentMode();
void SetCurrentMode(int mode);

}  // namespace agent
