// GetSystemPowerStatus answering from the simulated machine's power source
// (Wine always reports mains power and no battery information).
#include <windows.h>

#include "journal.h"
#include "machine_profile.h"

namespace {

// BatteryFlag bits as Windows documents them.
constexpr BYTE kBatteryHigh = 1;
constexpr BYTE kBatteryLow = 2;
constexpr BYTE kBatteryCritical = 4;
constexpr BYTE kBatteryCharging = 8;
constexpr BYTE kNoBattery = 128;
constexpr BYTE kUnknownPercent = 255;
constexpr DWORD kUnknownTime = static_cast<DWORD>(-1);
// A full battery of the simulated notebook lasts three hours.
constexpr DWORD kFullLifeSeconds = 3 * 60 * 60;

}  // namespace

extern "C" BOOL WINAPI Sim_GetSystemPowerStatus(LPSYSTEM_POWER_STATUS status) {
  if (status == nullptr) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const sim::PowerSource source = sim::ReadPowerSource();
  SYSTEM_POWER_STATUS s{};
  s.ACLineStatus = source.onMains ? 1 : 0;
  if (!source.batteryPresent) {
    s.BatteryFlag = kNoBattery;
    s.BatteryLifePercent = kUnknownPercent;
    s.BatteryLifeTime = kUnknownTime;
    s.BatteryFullLifeTime = kUnknownTime;
  } else {
    const DWORD percent = source.batteryPercent;
    BYTE flag = 0;
    if (percent > 66) flag |= kBatteryHigh;
    if (percent < 33) flag |= kBatteryLow;
    if (percent < 5) flag |= kBatteryCritical;
    if (source.onMains && percent < 100) flag |= kBatteryCharging;
    s.BatteryFlag = flag;
    s.BatteryLifePercent = static_cast<BYTE>(percent);
    // Windows gives no remaining time while on mains.
    s.BatteryLifeTime = source.onMains ? kUnknownTime : kFullLifeSeconds * percent / 100;
    s.BatteryFullLifeTime = source.onMains ? kUnknownTime : kFullLifeSeconds;
  }
  *status = s;
  sim::journal::Append(L"power", L"GetSystemPowerStatus",
                       sim::journal::Details()
                           .Add(L"ac", s.ACLineStatus)
                           .Add(L"percent", s.BatteryLifePercent)
                           .AddHex(L"flag", s.BatteryFlag));
  return TRUE;
}
