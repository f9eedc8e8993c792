// The suite's custom power settings: what each one is called, its two
// values and the schemes in which it is on by default.
#pragma once

#include <windows.h>

namespace agent {

// Where a setting's default is 1; everywhere else it is 0.
enum class DefaultOn {
  kNowhere,
  kBatterySavingOnBattery,  // BATTERYSAVING: DC value and DC default
  kQuietOffice,             // QUIETOFFICE: all four
};

struct CustomSettingDefinition {
  GUID setting;
  const wchar_t* friendlyName;
  const wchar_t* friendlyNameOn61;  // the name on Windows 7 when it differs, else null
  const wchar_t* value0Name;
  const wchar_t* value0Description;
  const wchar_t* value1Name;
  const wchar_t* value1Description;
  DefaultOn defaultOn;
};

inline constexpr wchar_t kCustomSubgroupName[] = L"VELK Q5N Power Setting";

inline constexpr CustomSettingDefinition kIntelDpstDefinition = {
    {0xAF881BA1, 0xC2DD, 0x45B9, {0xA9, 0x19, 0x43, 0x7C, 0xE2, 0x30, 0x35, 0xFE}},
    L"Intel DPST Control", nullptr,
    L"Turn off Intel DPST", L"Turn off Intel DPST",
    L"Turn on Intel DPST", L"Turn on Intel DPST to save power",
    DefaultOn::kBatterySavingOnBattery};

inline constexpr CustomSettingDefinition kBatterySavingDesktopDefinition = {
    {0x3D5EE6EF, 0x5C40, 0x4479, {0x82, 0x73, 0x14, 0x89, 0xF1, 0x11, 0x03, 0x36}},
    L"Battery Saving Desktop", nullptr,
    L"Disable", L"Disable battery saving desktop",
    L"Enable", L"Enable battery saving desktop",
    DefaultOn::kBatterySavingOnBattery};

inline constexpr CustomSettingDefinition kSidebarDefinition = {
    {0x02875448, 0x9A34, 0x4848, {0xBC, 0x89, 0xDA, 0x47, 0x35, 0x7A, 0xE9, 0x82}},
    L"Disable Sidebar", L"Hide Gadget",
    L"No", L"Don't disable Sidebar",
    L"Yes", L"Disable Sidebar",
    DefaultOn::kBatterySavingOnBattery};

inline constexpr CustomSettingDefinition kPresentationModeDefinition = {
    {0x9FA3E030, 0x2671, 0x40B5, {0xA6, 0x3B, 0x66, 0x65, 0x5B, 0x9E, 0x39, 0x99}},
    L"Presentation Mode", nullptr,
    L"Disable", L"Turn off presentation mode",
    L"Enable", L"Turn on presentation mode",
    DefaultOn::kQuietOffice};

inline constexpr CustomSettingDefinition kHideDesktopIconDefinition = {
    {0x6D77CA8A, 0x4CCA, 0x4BC4, {0xA0, 0xD3, 0x1A, 0xED, 0xED, 0x0C, 0xB1, 0xBA}},
    L"Hide Desktop icon", nullptr,
    L"Disable", L"Don't hide desktop icons",
    L"Enable", L"Hide desktop icons",
    DefaultOn::kNowhere};

inline constexpr CustomSettingDefinition kQuietModeDefinition = {
    {0xC078F942, 0xB074, 0x4E57, {0xBD, 0x9C, 0xD6, 0xA9, 0x6A, 0x7D, 0x73, 0x18}},
    L"Quiet mode", nullptr,
    L"Off", L"Turn off Quiet Mode",
    L"On", L"Turn on Quiet Mode",
    DefaultOn::kQuietOffice};

}  // namespace agent
