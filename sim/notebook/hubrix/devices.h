// The notebook's built-in devices as the machine profile describes them
// (Machine\Devices: bit n of each mask is device id n):
//   Present           the device is built in
//   FirmwareSwitched  the firmware switches it (else software does)
//   NoCaps            GetCaps answers 0 for it: the library cannot switch it
//                     itself, yet SetStatus still switches it through the
//                     firmware
//   On                it is on (state, changed by switching)
//   Stuck             switching it fails (a broken device; inject in tests)
//   SwitchDelayMs     every switch answers that late (a library stuck in
//                     its driver; inject in tests)
#pragma once

#include <windows.h>

namespace hubrix {

inline constexpr unsigned long kDeviceCount = 12;

struct Device {
  bool present = false;
  bool firmwareSwitched = false;
  bool noCaps = false;
  bool on = false;
  bool stuck = false;
};

// False for an id outside 0..11.
bool ReadDevice(unsigned long id, Device* device);

// Milliseconds each switch takes before it answers.
DWORD SwitchDelayMs();

// Records the device's new state; serialised across processes.
bool WriteDeviceOn(unsigned long id, bool on);

}  // namespace hubrix
