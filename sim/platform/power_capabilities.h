// The machine's power capabilities as Windows reports them, built from the
// profile's "Sleep" and "Power" sections.
#pragma once

#include <windows.h>

namespace sim::seam {

SYSTEM_POWER_CAPABILITIES ReadPowerCapabilities();

}  // namespace sim::seam
