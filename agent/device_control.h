// The device-control thread: after each mode application it switches the
// built-in devices on or off as the current mode's section says for the
// present power source, through the maker's Hubrix library. A newer request
// ends a pass before the next device and starts a new one.
#pragma once

#include <windows.h>

namespace agent {

// Waits for wake (a pass) or end (return). Both events are manual reset.
void RunDeviceControl(HANDLE wake, HANDLE end);

// One pass over device ids 0 to 11; returns early when wake is set again.
void DevicePass(HANDLE wake);

// Starts the thread on the agent's "HubrixThreadEvent1"/"HubrixThreadEvent2".
void StartDeviceControlThread();

// Removal path: every device the library can switch is switched on.
void EnableAllDevices();

}  // namespace agent
