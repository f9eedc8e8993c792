#include "removal.h"

#include <powrprof.h>

#include <string>

#include "context_menu.h"
#include "guid_text.h"
#include "mode_application.h"
#include "mode_table.h"
#include "power_guids.h"
#include "registry_values.h"
#include "device_control.h"
#include "power_settings/custom_settings.h"

namespace agent {
namespace {

// The three Flyout slots, named by the Windows scheme they stand for.
constexpr const wchar_t* kFlyoutSlots[] = {
    L"381b4222-f694-41f0-9685-ff5bb260df2e",
    L"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c",
    L"a1841308-3541-4fab-bc81-f71556f20b4a",
};
constexpr DWORD kFlyoutBytes = 256;

void ResetFlyoutSlotsNaming(const GUID& scheme) {
  const std::wstring deleted = kd::GuidToBareString(scheme);
  for (const wchar_t* slot : kFlyoutSlots) {
    const kd::reg::Value value = kd::reg::FlyoutValue(slot);
    std::optional<std::wstring> shown = kd::reg::ReadString(value, kFlyoutBytes);
    if (shown && ::lstrcmpiW(shown->c_str(), deleted.c_str()) == 0) {
      kd::reg::WriteString(value, slot, REG_EXPAND_SZ);
    }
  }
}

}  // namespace

bool DeleteSchemeAndFlyoutSlots(const GUID& scheme) {
  if (::PowerDeleteScheme(nullptr, &scheme) != ERROR_SUCCESS) return false;
  ResetFlyoutSlotsNaming(scheme);
  return true;
}

void RemoveSuiteTraces() {
  ApplyMode(kd::modes::kModeNone, ApplyCaller::kRemoval, StepRequest::kImplicit);
  for (int mode = kd::modes::kModeHighPerformance; mode <= kd::modes::kModeBatterySaving; ++mode) {
    DeleteSchemeAndFlyoutSlots(kd::modes::FindMode(mode)->scheme);
  }
  RemoveCustomPowerSettings();
  ::PowerDeleteScheme(nullptr, &kd::power::kSchemeBoot);
  EnableAllDevices();
  RemoveBatteryMeterContextMenu();
}

}  // namespace agent
