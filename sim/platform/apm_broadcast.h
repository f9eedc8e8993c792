// Sends a WM_POWERBROADCAST event (PBT_APMSUSPEND, PBT_APMRESUME...) to the
// top-level windows of every process on the desktop, as Windows does around
// a sleep: each window gets it on its own thread and the sender waits for
// its answer, bounded as Windows bounds it, so a hung program cannot hold
// the machine awake.
#pragma once

#include <windows.h>

namespace sim::seam {

// Returns the number of windows that answered.
int BroadcastApmEvent(WPARAM event);

}  // namespace sim::seam
