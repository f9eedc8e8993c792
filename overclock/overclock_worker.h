// The channel worker: owns the long-lived generic-function connection,
// reads the firmware's step capabilities at start-up and then carries one
// set request at a time from the caller's thread to the firmware.
#pragma once

#include <windows.h>

namespace vantor {

DWORD WINAPI OverClockWorker(void* unused);

}  // namespace vantor
