// The power manager as Windows 7 leaves it on a new notebook: the three
// base schemes, the settings the suite works with and their notebook
// values, plus the maker's switchable-graphics setting; Balanced running
// and stored; the system power policy (system_power_policy.h).
#include <vector>

#include "journal.h"
#include "power_events.h"
#include "power_guids.h"
#include "power_store.h"
#include "system_power_policy.h"

namespace sim {
namespace {

using namespace kd::power;

struct Subgroup {
  GUID guid;
  const wchar_t* name;
  const wchar_t* description;
};

const Subgroup kSubgroups[] = {
    {kSubgroupNone, L"Settings belonging to no subgroup", L"Power settings that are not in a subgroup"},
    {kSubgroupDisk, L"Hard disk", L"Power settings for the hard disk"},
    {kSubgroupSleep, L"Sleep", L"Sleep and hibernation settings"},
    {kSubgroupProcessor, L"Processor power management", L"Power settings for the processor"},
    {kSubgroupDisplay, L"Display", L"Power settings for the display"},
    {kSubgroupButtons, L"Power buttons and lid", L"Power buttons, lid and Start menu power button"},
    {kSubgroupUsb, L"USB settings", L"Power settings for USB devices"},
    {kSubgroupSwitchableGraphics, L"Switchable Dynamic Graphics", L"Graphics processor selection"},
};

const wchar_t* const kOnOff[] = {L"Off", L"On"};
const wchar_t* const kButtonActions[] = {L"Do nothing", L"Sleep", L"Hibernate", L"Shut down"};
const wchar_t* const kStartMenuActions[] = {L"Sleep", L"Hibernate", L"Shut down"};
const wchar_t* const kNoYes[] = {L"No", L"Yes"};
const wchar_t* const kSuspend[] = {L"Disabled", L"Enabled"};
const wchar_t* const kGraphics[] = {L"Integrated graphics", L"Discrete graphics"};

// Values per base scheme: Balanced, High performance, Power saver; each AC then DC.
struct Values {
  DWORD balanced[2];
  DWORD high[2];
  DWORD saver[2];
};

struct Setting {
  GUID subgroup;
  GUID guid;
  const wchar_t* name;
  const wchar_t* description;
  // Range settings: minimum, maximum, increment, units; possible-value
  // settings: their names (index = value).
  DWORD min, max, increment;
  const wchar_t* units;
  const wchar_t* const* possible;
  DWORD possibleCount;
  Values values;
};

// Time-outs in seconds have no upper bound; 0 means never.
constexpr DWORD kNoLimit = 0xFFFFFFFFu;

const Setting kSettings[] = {
    {kSubgroupDisk, kSettingHddOffTime, L"Turn off hard disk after", L"Idle time before the hard disk is turned off",
     0, kNoLimit, 1, L"Seconds", nullptr, 0, {{1200, 600}, {1200, 1200}, {1200, 300}}},
    {kSubgroupSleep, kSettingSleepAfter, L"Sleep after", L"Idle time before the computer sleeps", 0, kNoLimit, 1,
     L"Seconds", nullptr, 0, {{1800, 900}, {0, 3600}, {900, 600}}},
    {kSubgroupSleep, kSettingHibernateAfter, L"Hibernate after", L"Idle time before the computer hibernates", 0,
     kNoLimit, 1, L"Seconds", nullptr, 0, {{64800, 64800}, {64800, 64800}, {64800, 64800}}},
    {kSubgroupSleep, kSettingDeririSleep, L"Allow hybrid sleep", L"Sleep that keeps a hibernation image", 0, 0, 0,
     nullptr, kOnOff, 2, {{0, 0}, {0, 0}, {0, 0}}},
    {kSubgroupProcessor, kSettingCpuThrottleMin, L"Minimum processor state", L"Lowest processor performance state",
     0, 100, 1, L"%", nullptr, 0, {{5, 5}, {100, 5}, {5, 5}}},
    {kSubgroupProcessor, kSettingCpuThrottleMax, L"Maximum processor state", L"Highest processor performance state",
     0, 100, 1, L"%", nullptr, 0, {{100, 100}, {100, 100}, {100, 50}}},
    {kSubgroupDisplay, kSettingDisplayOffTime, L"Turn off display after", L"Idle time before the display turns off",
     0, kNoLimit, 1, L"Seconds", nullptr, 0, {{600, 300}, {900, 600}, {300, 120}}},
    {kSubgroupDisplay, kSettingDisplayBrightness, L"Display brightness", L"Brightness of the display", 0, 100, 1,
     L"%", nullptr, 0, {{100, 40}, {100, 75}, {40, 40}}},
    {kSubgroupButtons, kSettingLidClose, L"Lid close action", L"What closing the lid does", 0, 0, 0, nullptr,
     kButtonActions, 4, {{1, 1}, {1, 1}, {1, 1}}},
    {kSubgroupButtons, kSettingPowerButton, L"Power button action", L"What the power button does", 0, 0, 0, nullptr,
     kButtonActions, 4, {{1, 1}, {1, 1}, {1, 1}}},
    {kSubgroupButtons, kSettingSleepButton, L"Sleep button action", L"What the sleep button does", 0, 0, 0, nullptr,
     kButtonActions, 4, {{1, 1}, {1, 1}, {1, 1}}},
    {kSubgroupButtons, kSettingStartMenuButton, L"Start menu power button",
     L"What the power button of the Start menu does", 0, 0, 0, nullptr, kStartMenuActions, 3,
     {{0, 0}, {0, 0}, {0, 0}}},
    {kSubgroupNone, kSettingRequirePassword, L"Require a password on wakeup",
     L"Whether the computer asks for a password when it wakes", 0, 0, 0, nullptr, kNoYes, 2,
     {{1, 1}, {1, 1}, {1, 1}}},
    {kSubgroupUsb, kSettingUsbSelectiveSuspend, L"USB selective suspend setting",
     L"Whether USB devices may be suspended", 0, 0, 0, nullptr, kSuspend, 2, {{1, 1}, {1, 1}, {1, 1}}},
    // The maker's setting: discrete graphics on mains, integrated on battery.
    {kSubgroupSwitchableGraphics, kSettingSwitchableGraphics, L"Switchable graphics",
     L"Which graphics processor the notebook uses", 0, 0, 0, nullptr, kGraphics, 2, {{1, 0}, {1, 0}, {1, 0}}},
};

struct Scheme {
  GUID guid;
  const wchar_t* name;
  const wchar_t* description;
};

const Scheme kSchemes[] = {
    {kSchemeBalanced, L"Balanced", L"Automatically balances performance with energy consumption on capable hardware."},
    {kSchemeHighPerformance, L"High performance", L"Favors performance, but may use more energy."},
    {kSchemePowerSaver, L"Power saver", L"Saves energy by reducing your computer's performance where possible."},
};

DWORD WriteName(const GUID* subgroup, const GUID* setting, power::TextField field, const wchar_t* text) {
  return power::WriteText(nullptr, subgroup, setting, field, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>((::lstrlenW(text) + 1) * sizeof(wchar_t)));
}

DWORD WritePossibleText(const Setting& s, ULONG index, const wchar_t* name, const wchar_t* text) {
  return power::WritePossible(s.subgroup, s.guid, index, name, REG_SZ, reinterpret_cast<const BYTE*>(text),
                              static_cast<DWORD>((::lstrlenW(text) + 1) * sizeof(wchar_t)));
}

DWORD Define(const Setting& s) {
  DWORD rc = power::CreateSetting(s.subgroup, s.guid);
  if (rc == ERROR_SUCCESS) rc = WriteName(&s.subgroup, &s.guid, power::TextField::kFriendlyName, s.name);
  if (rc == ERROR_SUCCESS) rc = WriteName(&s.subgroup, &s.guid, power::TextField::kDescription, s.description);
  if (s.possible == nullptr) {
    if (rc == ERROR_SUCCESS) rc = power::WriteRange(s.subgroup, s.guid, L"ValueMin", s.min);
    if (rc == ERROR_SUCCESS) rc = power::WriteRange(s.subgroup, s.guid, L"ValueMax", s.max);
    if (rc == ERROR_SUCCESS) rc = power::WriteRange(s.subgroup, s.guid, L"ValueIncrement", s.increment);
    if (rc == ERROR_SUCCESS) {
      rc = power::WriteUnits(s.subgroup, s.guid, reinterpret_cast<const BYTE*>(s.units),
                             static_cast<DWORD>((::lstrlenW(s.units) + 1) * sizeof(wchar_t)));
    }
  } else {
    for (DWORD i = 0; i < s.possibleCount && rc == ERROR_SUCCESS; ++i) {
      rc = power::CreatePossibleSetting(s.subgroup, s.guid, i);
      if (rc == ERROR_SUCCESS) {
        rc = power::WritePossible(s.subgroup, s.guid, i, L"Value", REG_DWORD, reinterpret_cast<const BYTE*>(&i),
                                  sizeof(i));
      }
      if (rc == ERROR_SUCCESS) rc = WritePossibleText(s, i, L"FriendlyName", s.possible[i]);
      if (rc == ERROR_SUCCESS) rc = WritePossibleText(s, i, L"Description", s.possible[i]);
    }
  }
  const DWORD* perScheme[] = {s.values.balanced, s.values.high, s.values.saver};
  for (size_t i = 0; i < 3 && rc == ERROR_SUCCESS; ++i) {
    rc = power::WriteDefaultIndex(kSchemes[i].guid, s.subgroup, s.guid, power::Source::kAc, perScheme[i][0]);
    if (rc == ERROR_SUCCESS) {
      rc = power::WriteDefaultIndex(kSchemes[i].guid, s.subgroup, s.guid, power::Source::kDc, perScheme[i][1]);
    }
  }
  return rc;
}

}  // namespace

void ResetPowerSchemes() {
  power::StateLock lock;
  power::EraseAll();
  DWORD rc = ERROR_SUCCESS;
  for (const Scheme& s : kSchemes) {
    if (rc == ERROR_SUCCESS) rc = power::CreateScheme(s.guid, s.guid, s.name, s.description);
  }
  for (const Subgroup& g : kSubgroups) {
    if (rc != ERROR_SUCCESS) break;
    rc = power::CreateSubgroup(g.guid);
    if (rc == ERROR_SUCCESS) rc = WriteName(&g.guid, nullptr, power::TextField::kFriendlyName, g.name);
    if (rc == ERROR_SUCCESS) rc = WriteName(&g.guid, nullptr, power::TextField::kDescription, g.description);
  }
  for (const Setting& s : kSettings) {
    if (rc == ERROR_SUCCESS) rc = Define(s);
  }
  if (rc == ERROR_SUCCESS) rc = power::StoreActiveScheme(kSchemeBalanced);
  if (rc == ERROR_SUCCESS && !power::ResetSystemPowerPolicy()) rc = ERROR_ACCESS_DENIED;
  journal::Append(L"powrprof", L"factory-reset", journal::Details().Add(L"rc", rc));
  power::NotifyChanges(L"factory-reset");
}

}  // namespace sim
