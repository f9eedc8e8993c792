#include "custom_settings.h"

#include <powrprof.h>

#include "agent_state.h"
#include "battery_saving_desktop.h"
#include "debug_log.h"
#include "hide_desktop_icon.h"
#include "intel_dpst.h"
#include "mode_detection_setting.h"
#include "power_guids.h"
#include "presentation_mode.h"
#include "quiet_mode.h"
#include "setting_provisioning.h"
#include "sidebar_setting.h"

namespace agent {
namespace {

CMyPowerSetting g_modeDetection;
CPowerSettingIntelDPST g_intelDpst;
CPowerSettingBatterySavingDesktop g_batterySavingDesktop;
CPowerSettingSidebar g_sidebar;
CPowerSettingPresentationMode g_presentationMode;
CPowerSettingHideDesktopIcon g_hideDesktopIcon;
CPowerSettingQuietMode g_quietMode;

struct FeatureSetting {
  CMyPowerSetting& object;
  const CustomSettingDefinition& definition;
  bool switchOffOnRemoval;
  const wchar_t* removalFailure;
};

// Creation, notification and removal all go in this order.
const FeatureSetting kFeatures[] = {
    {g_intelDpst, kIntelDpstDefinition, true, L"RemovePowerSetting failed: intel DPST"},
    {g_batterySavingDesktop, kBatterySavingDesktopDefinition, true, L"RemovePowerSetting failed: BatSav Desktop"},
    {g_sidebar, kSidebarDefinition, false, L"RemovePowerSetting failed: Sidebar"},
    {g_presentationMode, kPresentationModeDefinition, true, L"RemovePowerSetting failed: presentation mode"},
    {g_hideDesktopIcon, kHideDesktopIconDefinition, false, L"RemovePowerSetting failed: hide desktop icon"},
    {g_quietMode, kQuietModeDefinition, true, L"RemovePowerSetting failed: quiet mode"},
};

DWORD FirstDword(const POWERBROADCAST_SETTING& setting) {
  // The first four bytes whatever the record says its length is; a shorter
  // record gives what it has.
  DWORD value = 0;
  ::CopyMemory(&value, setting.Data, setting.DataLength < sizeof(value) ? setting.DataLength : sizeof(value));
  return value;
}

}  // namespace

void CreateCustomPowerSettings() {
  kd::kAgentLog(L"start", static_cast<int>(::GetTickCount()));
  CreateModeDetectionSetting(g_modeDetection);
  const AgentState& a = Agent();
  for (const FeatureSetting& feature : kFeatures) {
    ProvisionFeatureSetting(feature.object, feature.definition, a.window, a.firstProvisioning);
  }
  kd::kAgentLog(L"end", static_cast<int>(::GetTickCount()));
}

void StartModeDetectionMonitoring() {
  g_modeDetection.StartMonitoring(Agent().window);
  if (!g_modeDetection.IsMonitoring()) kd::kAgentLog(L"monitor mode detection failed");
}

CustomSettingOutcome OfferToCustomSettings(const POWERBROADCAST_SETTING& setting) {
  CustomSettingOutcome outcome;
  const DWORD value = FirstDword(setting);
  for (const FeatureSetting& feature : kFeatures) {
    if (!feature.object.Matches(setting.PowerSetting)) continue;
    const int result = feature.object.OnPowerSettingChanged(value);
    if (&feature.object == &g_batterySavingDesktop) outcome.batterySavingDesktopOn = g_batterySavingDesktop.applied();
    if (&feature.object == &g_sidebar) outcome.sidebarHidden = result == 1;
  }
  return outcome;
}

bool IsBatterySavingDesktopBusy() { return g_batterySavingDesktop.taskbarBusy(); }

// Removal runs in a process of its own ("-ul") that created nothing, so the
// settings are named by their known GUIDs rather than by what this process
// created.
void RemoveCustomPowerSettings() {
  using kd::power::kSubgroupCustom;
  if (::PowerRemovePowerSetting(&kSubgroupCustom, &kd::power::kSettingModeDetection) != ERROR_SUCCESS) {
    kd::kAgentLog(L"RemovePowerSetting failed: mode detection");
  }
  for (const FeatureSetting& feature : kFeatures) {
    if (feature.switchOffOnRemoval) feature.object.OnPowerSettingChanged(0);
    if (::PowerRemovePowerSetting(&kSubgroupCustom, &feature.definition.setting) != ERROR_SUCCESS) {
      kd::kAgentLog(feature.removalFailure);
    }
  }
}

void ReleaseCustomPowerSettings() {
  g_modeDetection.Clear();
  for (const FeatureSetting& feature : kFeatures) feature.object.Clear();
}

}  // namespace agent
