// What the agent does when Windows reports a power event to its window:
// suspend and resume, a change of a power setting (power source, battery,
// brightness, the active scheme) and the end of the session.
#pragma once

#include <windows.h>

namespace agent {

// The answer to WM_POWERBROADCAST.
LRESULT HandlePowerBroadcast(WPARAM event, LPARAM data);

// WM_ENDSESSION: the processor back to its normal step, then shutdown.
void OnEndSession(bool ending);

}  // namespace agent
