// Windows' administrator power policy, kept in the machine state
// (HKLM\SOFTWARE\VirtualNotebook\Machine\AdminPowerPolicy) so every process
// sees the policy the last writer set and a reset restores the profile's.
#pragma once

#include <windows.h>

namespace sim::seam {

ADMINISTRATOR_POWER_POLICY ReadAdminPowerPolicy();
bool WriteAdminPowerPolicy(const ADMINISTRATOR_POWER_POLICY& policy);

// What Windows accepts: sleep states from S1 to hibernate, minimum not
// deeper than maximum, minimum time-outs not above the maximum ones.
bool IsValidAdminPowerPolicy(const ADMINISTRATOR_POWER_POLICY& policy);

}  // namespace sim::seam
