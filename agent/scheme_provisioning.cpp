#include "scheme_provisioning.h"

#include <windows.h>

#include <powrprof.h>

#include <string>

#include "agent_state.h"
#include "config_file.h"
#include "context_menu.h"
#include "debug_log.h"
#include "mode_application.h"
#include "mode_table.h"
#include "power_guids.h"
#include "processor_levels.h"
#include "registry_values.h"

namespace agent {
namespace {

constexpr int kSchemeNameChars = 100;
constexpr DWORD kLidCloseAction = 2;
constexpr DWORD kUsbSelectiveSuspendOn = 1;

// A scheme the installer's image carries; its lid action is set once, on
// the first install. Where it does not exist the write fails harmlessly.
constexpr GUID kSchemeLidCloseSeeded = {0x68A1E95E, 0x13EA, 0x41E1, {0x80, 0x11, 0x0C, 0x49, 0x6C, 0xA4, 0x90, 0xB0}};

// Creation order: the battery meter shows modes 1, 2 and 4 in Windows'
// three places, mode 3 comes last.
constexpr int kProvisioningOrder[] = {kd::modes::kModeHighPerformance, kd::modes::kModeEntertainment,
                                      kd::modes::kModeBatterySaving, kd::modes::kModeQuietOffice};

// The processor indexes a mode starts with on battery and on mains.
struct CpuSeed {
  const wchar_t* dc;
  const wchar_t* ac;
};
constexpr CpuSeed kCpuSeeds[] = {{L"0", L"0"}, {L"1", L"0"}, {L"2", L"2"}, {L"2", L"0"}};

// Which suite scheme the battery meter shows in place of each Windows one.
struct FlyoutSlot {
  const wchar_t* windowsScheme;
  const wchar_t* suiteScheme;
};
constexpr FlyoutSlot kFlyoutSlots[] = {
    {L"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", L"512a6ac6-efc1-4441-85c9-cccf29b69cd2"},
    {L"381b4222-f694-41f0-9685-ff5bb260df2e", L"78dfeb2f-e5a8-40dd-80b5-d35c5dd37a26"},
    {L"a1841308-3541-4fab-bc81-f71556f20b4a", L"df011ed9-9131-49b9-8090-46963cfb65ce"},
};

void EnsureLanguageModule() {
  AgentState& a = Agent();
  if (a.language.IsOwnModule()) a.language.Load(a.directory);
}

UCHAR* TextBytes(const std::wstring& text) {
  return reinterpret_cast<UCHAR*>(const_cast<wchar_t*>(text.c_str()));
}

DWORD TextSize(const std::wstring& text) { return static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)); }

bool DuplicateInto(const GUID& base, const GUID& target) {
  GUID destination = target;
  GUID* created = &destination;
  const DWORD result = ::PowerDuplicateScheme(nullptr, &base, &created);
  if (created != &destination) ::LocalFree(created);
  return result == ERROR_SUCCESS;
}

// Friendly name and, only once that is written, the description: both the
// mode's scheme name from the language module.
bool NameScheme(const kd::modes::ModeInfo& mode, const LanguageModule& language) {
  const std::wstring name = language.LoadText(mode.schemeNameId, kSchemeNameChars);
  if (::PowerWriteFriendlyName(nullptr, &mode.scheme, nullptr, nullptr, TextBytes(name), TextSize(name)) !=
      ERROR_SUCCESS) {
    return false;
  }
  return ::PowerWriteDescription(nullptr, &mode.scheme, nullptr, nullptr, TextBytes(name), TextSize(name)) ==
         ERROR_SUCCESS;
}

void CreateModeScheme(const kd::modes::ModeInfo& mode) {
  DuplicateInto(mode.baseScheme, mode.scheme);
  NameScheme(mode, Agent().language);
}

void SeedFirstInstall() {
  RegisterBatteryMeterContextMenu(Agent().directory);
  using namespace kd::power;
  ::PowerWriteACValueIndex(nullptr, &kSchemeLidCloseSeeded, &kSubgroupButtons, &kSettingLidClose, kLidCloseAction);
  ::PowerWriteDCValueIndex(nullptr, &kSchemeLidCloseSeeded, &kSubgroupButtons, &kSettingLidClose, kLidCloseAction);
  Agent().firstProvisioning = true;
}

void PointBatteryMeterAtSuiteSchemes() {
  for (const FlyoutSlot& slot : kFlyoutSlots) {
    kd::reg::WriteString(kd::reg::FlyoutValue(slot.windowsScheme), slot.suiteScheme, REG_EXPAND_SZ,
                         kd::reg::Terminator::kOmit);
  }
}

}  // namespace

void ProvisionSchemes() {
  using namespace kd::config;
  if (ReadInt(kGeneralSection, kKeyInit, kInitNeverProvisioned) == kInitFirstStart) SeedFirstInstall();
  EnsureLanguageModule();
  for (int mode : kProvisioningOrder) CreateModeScheme(*kd::modes::FindMode(mode));
  for (int mode : kProvisioningOrder) WriteModeValuesIntoScheme(mode);
  ApplyMode(kd::modes::kModeEntertainment, ApplyCaller::kFirstProvisioning, StepRequest::kImplicit);

  const bool usb = ::PowerWriteACValueIndex(nullptr, &kd::power::kSchemeMode2, &kd::power::kSubgroupUsb,
                                            &kd::power::kSettingUsbSelectiveSuspend,
                                            kUsbSelectiveSuspendOn) == ERROR_SUCCESS;
  kd::kAgentLog(usb ? L"success" : L"failed");
  PointBatteryMeterAtSuiteSchemes();
  WriteInt(kGeneralSection, kKeyInit, kInitProvisioned);
}

bool RecreateModeScheme(int mode) {
  const kd::modes::ModeInfo* info = kd::modes::FindMode(mode);
  if (info == nullptr) return false;
  // Any thread may re-create a scheme (the delayed-apply thread does): it
  // loads a module of its own, freed when the name is written, instead of
  // the one the window thread loads and frees.
  LanguageModule language(::GetModuleHandleW(nullptr));
  language.Load(Agent().directory);
  DuplicateInto(info->baseScheme, info->scheme);
  return NameScheme(*info, language);
}

void WriteSchemeKeys(const std::wstring& path, const wchar_t* section, const GUID& scheme) {
  for (bool ac : {false, true}) {
    for (const kd::power::SchemeKey& key : kd::power::kSchemeKeys) {
      const int value = kd::config::ReadIntFrom(path, section, ac ? key.acKey : key.dcKey,
                                                kd::power::kSchemeValueUnchanged);
      // -1, and any value the setting cannot take, leaves it unchanged.
      if (value < 0 || value > key.maxValue) continue;
      const DWORD index = static_cast<DWORD>(value);
      if (ac) {
        ::PowerWriteACValueIndex(nullptr, &scheme, &key.subgroup, &key.setting, index);
      } else {
        ::PowerWriteDCValueIndex(nullptr, &scheme, &key.subgroup, &key.setting, index);
      }
    }
  }
}

bool WriteModeValuesIntoScheme(int mode) {
  const kd::modes::ModeInfo* info = kd::modes::FindMode(mode);
  if (info == nullptr) return false;
  using namespace kd::config;
  const CpuSeed& seed = kCpuSeeds[mode - 1];
  WriteString(info->section, kKeyDcCpu, seed.dc);
  WriteString(info->section, kKeyAcCpu, seed.ac);

  WriteSchemeKeys(ConfigPath(), info->section, info->scheme);
  RegenerateLevelKeys(mode);
  return true;
}

}  // namespace agent
