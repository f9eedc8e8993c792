#include "unbuilt_steps.h"

#include <string>

#include "debug_log.h"

namespace agent {
namespace {

void NotBuilt(const wchar_t* step) {
  kd::kAgentLog((std::wstring(step) + L" not built").c_str());
}

}  // namespace

void DetectModelAndBootScheme() { NotBuilt(L"DetectModelAndBootScheme"); }
void CreateCustomPowerSettings() { NotBuilt(L"CreateCustomPowerSettings"); }
void StartModeDetectionMonitoring() { NotBuilt(L"StartModeDetectionMonitoring"); }
CustomSettingOutcome OfferToCustomSettings(const POWERBROADCAST_SETTING&) {
  NotBuilt(L"OfferToCustomSettings");
  return {};
}
bool IsBatterySavingDesktopBusy() {
  NotBuilt(L"IsBatterySavingDesktopBusy");
  return false;
}
void RemoveCustomPowerSettings() { NotBuilt(L"RemoveCustomPowerSettings"); }

}  // namespace agent
