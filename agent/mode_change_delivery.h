// A mode change the agent makes itself (boost key, HDMI): handed to the
// settings window if it is open, else shown as a notice and applied by the
// delayed-apply thread.
#pragma once

namespace agent {

// Entering mode 1 (boost set, HDMI plugged in).
void DeliverEnteringHighPerformance();

// Returning to the remembered mode (boost restored, HDMI unplugged).
void DeliverReturnToRememberedMode();

// The settings notice for a return to the mode: 4 to 6 for modes 2 to 4,
// 7 for any other.
int ReturnNoticeCode(int mode);

}  // namespace agent
