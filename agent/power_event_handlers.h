// What the agent does when Windows reports a power event to its window:
// suspend and resume, a change of a power setting (power source, battery,
// brightness, the active scheme) and the end of the session.
#pragma once

#include <windows.h>

namespace agent {

// The answer to WM_POWERBROADCAST.
LRESULT HandlePowerBroadcast(WPARAM event, LPARAM data);

// Notes the power source before the agent registers for its changes:
// Windows answers a registration with the present source, which is no
// change and must not apply the mode again.
void RememberPowerSource();

// WM_ENDSESSION: the processor back to its normal step, then shutdown.
void OnEndSession(bool ending);

}  // namespace agent
