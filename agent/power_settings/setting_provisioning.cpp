/*
 * Provisions one feature setting on each start. It creates the setting or finds it, describes it
 * when new or on the first start after installation, then runs the feature's set-up, starts
 * monitoring and calls the after-monitoring hook, in that order. The scheme values come from the
 * definition's defaultOn choice.
 */
#include "setting_provisioning.h"

#include <powrprof.h>

#include "power_guids.h"
#include "windows_version.h"

namespace agent {
namespace {

using namespace kd::power;

// The schemes every feature setting gets its values in, in writing order.
constexpr const GUID* kSchemesInOrder[] = {
    &kSchemeHighPerformance, &kSchemeBalanced, &kSchemePowerSaver, &kSchemeMode1,
    &kSchemeMode2,           &kSchemeMode3,    &kSchemeMode4,
};

// Value indexes for one scheme, in field order: DC, AC, AC default, DC default.
struct SchemeValues {
  DWORD dc, ac, acDefault, dcDefault;
};

SchemeValues ValuesFor(const CustomSettingDefinition& definition, const GUID& scheme) {
  switch (definition.defaultOn) {
    case DefaultOn::kBatterySavingOnBattery:
      // Example: the battery-saving feature in Mode4 is on with DC 1 but off on AC 0. Its defaults
      // follow, with AC default 0 and DC default 1.
      if (::IsEqualGUID(scheme, kSchemeMode4)) return {1, 0, 0, 1};
      break;
    case DefaultOn::kQuietOffice:
      if (::IsEqualGUID(scheme, kSchemeMode3)) return {1, 1, 1, 1};
      break;
    case DefaultOn::kNowhere:
      break;
  }
  // Every other pairing of feature and scheme gets 0 everywhere.
  return {0, 0, 0, 0};
}

void WriteSchemeValues(CMyPowerSetting& setting, const CustomSettingDefinition& definition, const GUID& scheme) {
  const SchemeValues v = ValuesFor(definition, scheme);
  const GUID& sub = setting.subgroup();
  const GUID& set = setting.setting();
  if (::PowerWriteDCValueIndex(nullptr, &scheme, &sub, &set, v.dc) != ERROR_SUCCESS ||
      ::PowerWriteACValueIndex(nullptr, &scheme, &sub, &set, v.ac) != ERROR_SUCCESS) {
    setting.Log(L"write power setting failed");
    return;
  }
  // A failed AC default skips the DC default too.
  if (::PowerWriteACDefaultIndex(nullptr, &scheme, &sub, &set, v.acDefault) != ERROR_SUCCESS) return;
  ::PowerWriteDCDefaultIndex(nullptr, &scheme, &sub, &set, v.dcDefault);
}

}  // namespace

const wchar_t* FriendlyNameOf(const CustomSettingDefinition& definition) {
  // The alternative name is used only on Windows 7 and only when the definition has one.
  return definition.friendlyNameOn61 != nullptr && kd::IsWindows7() ? definition.friendlyNameOn61 : definition.friendlyName;
}

void DescribeSetting(CMyPowerSetting& setting, const CustomSettingDefinition& definition) {
  // The results are not checked, so a value that fails to declare does not stop the per-scheme
  // writes.
  setting.AddPossibleValue(0, definition.value0Name, definition.value0Description);
  setting.AddPossibleValue(1, definition.value1Name, definition.value1Description);
  for (const GUID* scheme : kSchemesInOrder) WriteSchemeValues(setting, definition, *scheme);
}

void ProvisionFeatureSetting(CMyPowerSetting& setting, const CustomSettingDefinition& definition, HWND window,
                             bool firstProvisioning) {
  const DWORD created = setting.Create(&kSubgroupCustom, &definition.setting, kCustomSubgroupName, FriendlyNameOf(definition));
  // An existing setting is described again only on the first provisioning. Other failures skip
  // describing but still go on to monitoring.
  if (created == ERROR_SUCCESS || (created == ERROR_ALREADY_EXISTS && firstProvisioning)) {
    DescribeSetting(setting, definition);
  }
  // SetUp runs before StartMonitoring, and OnMonitoringStarted runs after it whether or not
  // registration worked.
  setting.SetUp();
  setting.Log(L"StartMonitoring");
  setting.StartMonitoring(window);
  setting.OnMonitoringStarted();
  setting.Log(L"StartMonitoring end");
}

}  // namespace agent
