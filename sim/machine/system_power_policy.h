// Windows' system power policy record, SYSTEM_POWER_POLICY (232 bytes), as
// the registry value "SystemPowerPolicy" (REG_BINARY) under
// HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Power. Its MinSleep
// (byte 68) and MaxSleep (byte 72) bound the sleep states a sleep may use,
// together with the administrator power policy; programs change the bytes
// in the registry directly.
#pragma once

#include <windows.h>

namespace sim::power {

inline constexpr wchar_t kSessionPowerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power";
inline constexpr wchar_t kSystemPowerPolicyValue[] = L"SystemPowerPolicy";

// The record as Windows 7 keeps it on a notebook (values: sim/machine/README.md).
SYSTEM_POWER_POLICY FactorySystemPowerPolicy();

// Writes the factory record (a machine reset does this).
bool ResetSystemPowerPolicy();

// The sleep range the record allows; false when the value is absent or not
// a whole record, which leaves the range to the administrator policy.
bool ReadSystemSleepRange(SYSTEM_POWER_STATE* minSleep, SYSTEM_POWER_STATE* maxSleep);

}  // namespace sim::power
