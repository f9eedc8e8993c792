#include "power_source.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <powrprof.h>

namespace vantor {

bool IsOnMains() {
  SYSTEM_BATTERY_STATE battery = {};
  if (::CallNtPowerInformation(SystemBatteryState, nullptr, 0, &battery, sizeof(battery)) != 0) return false;
  return battery.AcOnLine != FALSE;
}

}  // namespace vantor
