#include "boot_scheme.h"

#include <windows.h>

#include <powrprof.h>

#include <optional>

#include "active_scheme.h"
#include "debug_log.h"
#include "guid_text.h"
#include "mode_state.h"
#include "mode_table.h"
#include "power_guids.h"
#include "power_settings/scheme_utilities.h"
#include "registry_values.h"
#include "system_account.h"

namespace agent {
namespace {

constexpr DWORD kIntegratedGraphics = 0;

bool BootSchemeExists() {
  DWORD size = 0;
  return ::PowerReadDescription(nullptr, &kd::power::kSchemeBoot, nullptr, nullptr, nullptr, &size) ==
         ERROR_SUCCESS;
}

}  // namespace

void PrepareBootScheme() {
  if (ActiveSuiteMode() == kd::modes::kModeNone) SetCurrentMode(kd::modes::kModeNone);
  if (!BootSchemeExists()) return;
  using namespace kd::power;
  if (std::optional<GUID> active = ReadActiveScheme()) CopySchemeIntoBootScheme(*active);
  ::PowerWriteACValueIndex(nullptr, &kSchemeBoot, &kSubgroupSwitchableGraphics, &kSettingSwitchableGraphics,
                           kIntegratedGraphics);
  ::PowerWriteDCValueIndex(nullptr, &kSchemeBoot, &kSubgroupSwitchableGraphics, &kSettingSwitchableGraphics,
                           kIntegratedGraphics);
  // Only the local system account may choose the scheme of the next start.
  if (!WriteStringAsLocalSystem(kd::reg::kPowerSchemesKey, kd::reg::kActivePowerScheme.name,
                                kd::GuidToBareString(kSchemeBoot))) {
    kd::kAgentLog(L"Boot scheme not set for the next start");
  }
}

}  // namespace agent
