// Sends a WM_POWERBROADCAST event (PBT_APMSUSPEND, PBT_APMRESUME...) to the
// top-level windows of every process on the desktop, as Windows does around
// a sleep: each window gets it on its own thread and the sender waits for
// its answer, bounded as Windows bounds it, so a hung program cannot hold
// the machine awake. Windows of the calling thread get it queued, as the
// caller is busy in the sleep call.
#pragma once

#include <windows.h>

namespace sim::seam {

// Returns the number of windows that answered (queued ones not counted).
int BroadcastApmEvent(WPARAM event);

}  // namespace sim::seam
