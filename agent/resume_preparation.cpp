#include "resume_preparation.h"

#include <windows.h>

#include <powrprof.h>

#include <optional>

#include "active_scheme.h"
#include "power_guids.h"
#include "registry_values.h"

namespace agent {
namespace {

constexpr DWORD kPasswordRequired = 1;
constexpr DWORD kPasswordNotRequired = 0;

struct PasswordSource {
  DWORD(WINAPI* read)(HKEY, const GUID*, const GUID*, const GUID*, LPDWORD);
  DWORD(WINAPI* write)(HKEY, const GUID*, const GUID*, const GUID*, DWORD);
  const kd::reg::Value* memo;
};

const PasswordSource kSources[] = {
    {::PowerReadACValueIndex, ::PowerWriteACValueIndex, &kd::reg::kPasswordOnWakeupAcDisabled},
    {::PowerReadDCValueIndex, ::PowerWriteDCValueIndex, &kd::reg::kPasswordOnWakeupDcDisabled},
};

}  // namespace

void PrepareNextResume() {
  using namespace kd::power;
  if (std::optional<GUID> active = ReadActiveScheme()) {
    bool changed = false;
    for (const PasswordSource& source : kSources) {
      DWORD value = 0;
      if (source.read(nullptr, &*active, &kSubgroupNone, &kSettingRequirePassword, &value) == ERROR_SUCCESS &&
          value == kPasswordRequired &&
          source.write(nullptr, &*active, &kSubgroupNone, &kSettingRequirePassword, kPasswordNotRequired) ==
              ERROR_SUCCESS) {
        kd::reg::WriteDword(*source.memo, 1);
        changed = true;
      }
    }
    if (changed) ::PowerSetActiveScheme(nullptr, &*active);
  }
  kd::reg::WriteDword(kd::reg::kInformBiosWhenResumed, 1);
}

void RestorePasswordOnWakeup() {
  std::optional<GUID> active = ReadActiveScheme();
  if (!active) return;
  using namespace kd::power;
  bool restored = false;
  for (const PasswordSource& source : kSources) {
    if (kd::reg::ReadDword(*source.memo) == 1u &&
        source.write(nullptr, &*active, &kSubgroupNone, &kSettingRequirePassword, kPasswordRequired) ==
            ERROR_SUCCESS) {
      kd::reg::DeleteValue(*source.memo);
      restored = true;
    }
  }
  if (restored) ::PowerSetActiveScheme(nullptr, &*active);
}

}  // namespace agent
