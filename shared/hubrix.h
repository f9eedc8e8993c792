// The notebook maker's device-control library Hubrix (Hubrix.dll, linked by
// name through its import library). Device ids 0 to 11 name the built-in
// devices; any other id is no device.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Non-zero when the device is present and can be switched through the
// library; *kind is then 1 for a device switched by software and 0 for one
// the firmware switches. Zero (and *kind untouched) for no such device.
int GetCaps(unsigned long deviceId, int* kind);

// Non-zero when the device answered; *on is then non-zero for a device
// that is on.
int GetStatus(unsigned long deviceId, int* on);

// Switches the device on (1) or off (0); the suite passes 1 as the third
// argument.
// Non-zero when the device is now in that state.
int SetStatus(unsigned long deviceId, int on, int flags);

#ifdef __cplusplus
}
#endif
