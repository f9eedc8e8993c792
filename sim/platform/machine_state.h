// State of the simulated notebook, kept in the prefix's registry so every
// process of the run sees one machine:
//
//   HKLM\SOFTWARE\VirtualNotebook\Machine
//     "AcLineStatus"   REG_DWORD  1 on mains power, 0 on battery
//     "BatteryPresent" REG_DWORD  0 when the notebook runs without a battery
//     "BatteryPercent" REG_DWORD  remaining charge, 0 to 100
//
// A missing value reads as the default machine: on mains, battery present
// and full.
#pragma once

#include <windows.h>

namespace sim {

inline constexpr wchar_t kMachineKey[] = L"SOFTWARE\\VirtualNotebook\\Machine";

struct PowerSource {
  bool onMains = true;
  bool batteryPresent = true;
  DWORD batteryPercent = 100;
};

PowerSource ReadPowerSource();
bool WritePowerSource(const PowerSource& source);

}  // namespace sim
