// The hidden setting whose value differs in every scheme: any change of the
// active scheme makes Windows report it, so the agent follows the battery
// meter and other programs.
#pragma once

#include <windows.h>

#include "my_power_setting.h"

namespace agent {

// Creates it (values and the hidden attribute only when it is new) and
// writes each known scheme's index into that scheme.
void CreateModeDetectionSetting(CMyPowerSetting& setting);

}  // namespace agent
