// The machine's power capabilities: GetPwrCapabilities and the
// SystemPowerCapabilities level answer the profile's sleep states (Wine
// reports S1 without S3) and the machine's battery.
#include <windows.h>
#include <powrprof.h>

#include "journal.h"
#include "machine_profile.h"
#include "power_capabilities.h"

namespace sim::seam {

SYSTEM_POWER_CAPABILITIES ReadPowerCapabilities() {
  SYSTEM_POWER_CAPABILITIES c{};
  c.PowerButtonPresent = TRUE;
  c.SleepButtonPresent = TRUE;
  c.LidPresent = TRUE;
  c.SystemS1 = ReadMachineDword(L"Sleep", L"S1Supported", 1) != 0;
  c.SystemS3 = ReadMachineDword(L"Sleep", L"S3Supported", 1) != 0;
  c.SystemS4 = ReadMachineDword(L"Sleep", L"HibernateSupported", 1) != 0;
  c.SystemS5 = TRUE;
  c.HiberFilePresent = c.SystemS4;
  c.FullWake = TRUE;
  c.VideoDimPresent = TRUE;
  c.ThermalControl = TRUE;
  c.ProcessorThrottle = TRUE;
  c.ProcessorMinThrottle = 50;
  c.ProcessorMaxThrottle = 100;
  c.DiskSpinDown = TRUE;
  c.SystemBatteriesPresent = ReadPowerSource().batteryPresent;
  const SYSTEM_POWER_STATE deepestSleep = c.SystemS3   ? PowerSystemSleeping3
                                          : c.SystemS1 ? PowerSystemSleeping1
                                                       : PowerSystemUnspecified;
  c.AcOnLineWake = deepestSleep;
  c.SoftLidWake = deepestSleep;
  c.RtcWake = c.SystemS4 ? PowerSystemHibernate : deepestSleep;
  c.MinDeviceWakeState = deepestSleep;
  c.DefaultLowLatencyWake = PowerSystemUnspecified;
  return c;
}

}  // namespace sim::seam

extern "C" BOOLEAN WINAPI Sim_GetPwrCapabilities(PSYSTEM_POWER_CAPABILITIES capabilities) {
  if (capabilities == nullptr) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *capabilities = sim::seam::ReadPowerCapabilities();
  sim::journal::Append(L"power", L"GetPwrCapabilities",
                       sim::journal::Details()
                           .Add(L"S1", capabilities->SystemS1)
                           .Add(L"S3", capabilities->SystemS3)
                           .Add(L"S4", capabilities->SystemS4));
  return TRUE;
}
