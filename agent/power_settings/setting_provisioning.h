// Each start: a feature setting is created (or found), described when it
// is new or this is the first start after installation, set up and
// listened to.
#pragma once

#include <windows.h>

#include "custom_setting_definition.h"
#include "my_power_setting.h"

namespace agent {

// The setting's name on this Windows version.
const wchar_t* FriendlyNameOf(const CustomSettingDefinition& definition);

// Possible values and the seven schemes' values, as its definition says.
void DescribeSetting(CMyPowerSetting& setting, const CustomSettingDefinition& definition);

// The whole sequence for one feature setting.
void ProvisionFeatureSetting(CMyPowerSetting& setting, const CustomSettingDefinition& definition, HWND window,
                             bool firstProvisioning);

}  // namespace agent
