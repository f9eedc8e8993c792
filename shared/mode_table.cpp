#include "mode_table.h"

#include "power_guids.h"
#include "string_ids.h"

namespace kd::modes {
namespace {

constexpr ModeInfo kModes[kModeCount] = {
    {kModeHighPerformance, L"HIGHPERFORMANCE", power::kSchemeMode1, power::kSchemeBalanced, IDS_SCHEME_MODE1, 2, 2},
    {kModeEntertainment, L"ENTERTAINMENT", power::kSchemeMode2, power::kSchemeBalanced, IDS_SCHEME_MODE2, 3, 3},
    {kModeQuietOffice, L"QUIETOFFICE", power::kSchemeMode3, power::kSchemePowerSaver, IDS_SCHEME_MODE3, 5, 5},
    {kModeBatterySaving, L"BATTERYSAVING", power::kSchemeMode4, power::kSchemePowerSaver, IDS_SCHEME_MODE4, 8, 8},
};

constexpr int kRememberedHighPerformance = 1;
constexpr int kRememberedPowerSaver = 2;
constexpr int kRememberedBalanced = 3;

}  // namespace

bool IsSuiteMode(int mode) { return mode >= kModeHighPerformance && mode <= kModeBatterySaving; }

const ModeInfo* FindMode(int mode) { return IsSuiteMode(mode) ? &kModes[mode - 1] : nullptr; }

const wchar_t* SectionName(int mode) {
  const ModeInfo* info = FindMode(mode);
  return info ? info->section : nullptr;
}

int ModeFromScheme(const GUID& scheme) {
  for (const ModeInfo& info : kModes) {
    if (IsEqualGUID(info.scheme, scheme)) return info.mode;
  }
  return kModeNone;
}

GUID WindowsSchemeFromRemembered(int remembered) {
  switch (remembered) {
    case kRememberedHighPerformance:
      return power::kSchemeHighPerformance;
    case kRememberedPowerSaver:
      return power::kSchemePowerSaver;
    default:
      return power::kSchemeBalanced;
  }
}

int RememberedFromWindowsScheme(const GUID& scheme) {
  if (IsEqualGUID(scheme, power::kSchemeHighPerformance)) return kRememberedHighPerformance;
  if (IsEqualGUID(scheme, power::kSchemePowerSaver)) return kRememberedPowerSaver;
  if (IsEqualGUID(scheme, power::kSchemeBalanced)) return kRememberedBalanced;
  return 0;
}

}  // namespace kd::modes
