// The Windows setting that allows hybrid sleep, in the active scheme: off
// for an S1 sleep (the notify window keeps the old values), back after the
// resume.
#pragma once

#include <windows.h>

namespace orbelle {

// Sends the notify window the scheme's mains and battery values (memos 1
// and 0), writes 0 for both and, when both writes succeeded, the memo
// "restore pending" (2). A null window loses the memos.
void SwitchHybridSleepOff(HWND notifyWindow);

// Writes the saved values back, mains then battery (non-zero as 1), each
// into the then active scheme, activating it.
void RestoreHybridSleep(DWORD savedAc, DWORD savedDc);

}  // namespace orbelle
