// The hidden top-level notify window of each StateRefresh control. Windows
// sends it the power broadcasts and the KGenAdapt workers send it the
// private messages (notify_messages.h); it turns them into the control's
// Refresh event and restores hybrid sleep after a resume. All notify
// windows share one window class and procedure, a registry of (control,
// window) pairs and the saved hybrid-sleep values of the process.
#pragma once

#include <windows.h>

namespace orbelle {

class CStateRefresh;

// Registers "Zenthra Notify Class" (once per host program) and creates
// the hidden window for control; null when the class cannot be registered
// or the window cannot be made.
HWND CreateNotifyWindow(CStateRefresh* control);

// Destroys the window (its pair leaves the registry) and unregisters the
// class, which fails harmlessly while another control's window exists.
void DestroyNotifyWindow(HWND window);

}  // namespace orbelle
