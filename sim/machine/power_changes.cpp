// Changes of the machine's power state that come from the hardware, the
// user or Windows' start rather than from the power API: mains plugged or
// unplugged, battery level, brightness keys, the scheme of a new start.
#include "journal.h"
#include "power_events.h"
#include "power_guids.h"
#include "power_store.h"

namespace sim {

bool SetPowerSource(const PowerSource& source) {
  power::StateLock lock;
  const bool ok = WritePowerSource(source);
  journal::Append(L"machine", L"power-source",
                  journal::Details()
                      .Add(L"ac", source.onMains ? 1 : 0)
                      .Add(L"battery", source.batteryPresent ? 1 : 0)
                      .Add(L"percent", source.batteryPercent)
                      .Add(L"ok", ok ? 1 : 0));
  power::NotifyChanges(L"power-source");
  return ok;
}

bool SetDisplayBrightness(DWORD percent) {
  if (percent > 100) return false;
  power::StateLock lock;
  GUID active;
  DWORD rc = power::ActiveScheme(&active);
  if (rc == ERROR_SUCCESS) {
    rc = power::WriteValueIndex(active, kd::power::kSubgroupDisplay, kd::power::kSettingDisplayBrightness,
                                ReadPowerSource().onMains ? power::Source::kAc : power::Source::kDc, percent);
  }
  journal::Append(L"machine", L"brightness", journal::Details().Add(L"percent", percent).Add(L"rc", rc));
  if (rc != ERROR_SUCCESS) return false;
  WriteMachineDword(L"Display", L"Brightness", percent);
  power::NotifyChanges(L"brightness");
  return true;
}

void BootPowerManager() {
  power::StateLock lock;
  GUID was = GUID_NULL;
  power::ActiveScheme(&was);
  GUID scheme = GUID_NULL;
  const bool recorded = power::StoredActiveScheme(&scheme) == ERROR_SUCCESS && power::SchemeExists(scheme);
  DWORD rc;
  if (recorded) {
    rc = power::SetRunningScheme(scheme);
  } else {
    // Windows falls back to Balanced when the recorded scheme is gone.
    scheme = kd::power::kSchemeBalanced;
    rc = power::StoreActiveScheme(scheme);
  }
  journal::Append(L"machine", L"boot-scheme",
                  journal::Details()
                      .Add(L"scheme", power::KeyName(scheme))
                      .Add(L"was", power::KeyName(was))
                      .Add(L"recorded", recorded ? 1 : 0)
                      .Add(L"rc", rc));
  power::NotifyChanges(L"boot");
}

}  // namespace sim
