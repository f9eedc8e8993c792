// An HDMI display plugged in switches the notebook to mode 1 (unless it is
// there already); unplugging it returns to the mode it had.
#pragma once

namespace agent {

void OnHdmiPlugged();
void OnHdmiUnplugged();

}  // namespace agent
