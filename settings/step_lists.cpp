/*
 * Decides what the overclock and downclock controls offer, based on the firmware's step
 * capabilities, and moves the chosen step between the dialog and the INI file. FillStepControls
 * runs once to build both lists or pick a switch. IsStepRowShown and StepListOf then decide, per
 * mode, which list counts. LoadStepSelection and StepEntryIndex pick the entry a page shows, and
 * StepValueToSave with SaveStepValue store the choice. The general AUTOCLOCK flag overrides every
 * per-mode step key: while it is set, every page reads "Auto".
 */
#include "step_lists.h"

#include <cwchar>

#include "config_file.h"
#include "mode_pictures.h"
#include "mode_table.h"
#include "registry_values.h"
#include "string_ids.h"

namespace quillon {
namespace {

using kd::config::kGeneralSection;
using kd::config::kKeyAutoClock;

constexpr int kStepOff = 0;
constexpr int kStepOne = 1;
constexpr int kStepTwo = 2;

bool AutoClockOn(const std::wstring& path) {
  return kd::config::ReadIntFrom(path, kGeneralSection, kKeyAutoClock, 0) != 0;
}

// Stored step values the lists know; anything else reads as "Off".
int KnownStepValue(int value) {
  // The "Auto" value is kept here, so a stored "Auto" shows the Auto entry; a 3 or -1 reads as
  // Off.
  return value == kStepOne || value == kStepTwo || value == kStepValueAuto ? value : kStepOff;
}

const wchar_t* DownclockKey(bool ac) { return ac ? kd::config::kKeyAcDownclock : kd::config::kKeyDcDownclock; }

void WriteNumber(const std::wstring& path, const wchar_t* section, const wchar_t* key, int value) {
  wchar_t text[16];
  // 16 wide characters hold any int's decimal text with its sign and terminator.
  std::swprintf(text, 16, L"%d", value);
  kd::config::WriteStringTo(path, section, key, text);
}

}  // namespace

bool IsOcSwitchType(DWORD ocType) { return ocType >= 1 && ocType <= 4; }

bool IsDcSwitchType(DWORD dcType) { return dcType == 1 || dcType == 3 || dcType == 4 || dcType == 5; }

SwitchKind SwitchKindOf(const StepCapabilities& caps) {
  // Adds 1 for an overclock switch type and 2 for a downclock one. ocType 2 with dcType 5 gives 3
  // (kBoth); ocType 0 with dcType 2 gives 0 (kLists).
  return static_cast<SwitchKind>((IsOcSwitchType(caps.ocType) ? 1 : 0) + (IsDcSwitchType(caps.dcType) ? 2 : 0));
}

bool OverclockListAvailable(const StepCapabilities& caps) {
  // Only ocType 0 allows the overclock list, even when steps exist.
  return caps.ocType == 0 && (caps.ocStepCount != 0 || caps.autoStepCount != 0);
}

bool DownclockListAvailable(const StepCapabilities& caps) {
  return caps.dcStepCount != 0 || caps.autoStepCount != 0;
}

bool ReadHotKeyOverclock(const std::wstring& configPath) {
  return kd::config::ReadIntFrom(configPath, kGeneralSection, kd::config::kKeyOcByHotKey, 0) == 1;
}

StepControls FillStepControls(const StepCapabilities& caps, bool hotKeyOverclock) {
  StepControls controls;
  controls.kind = SwitchKindOf(caps);
  switch (controls.kind) {
    case SwitchKind::kLists:
      // Each list starts with its Off entry, so a row is shown only when it offers more than Off.
      controls.overclock.push_back({IDS_OC_OFF, kStepOff});
      // With hot-key overclock the overclock list keeps only Off.
      if (!hotKeyOverclock) {
        if (caps.ocStepCount >= 1) controls.overclock.push_back({IDS_OC_TURBO, kStepOne});
        if (caps.ocStepCount >= 2) controls.overclock.push_back({IDS_OC_EXTREME_TURBO, kStepTwo});
        if (caps.autoStepCount != 0) controls.overclock.push_back({IDS_STEP_AUTO, kStepValueAuto});
      }
      controls.downclock.push_back({IDS_DC_OFF, kStepOff});
      if (caps.dcStepCount >= 1) controls.downclock.push_back({IDS_DC_POWER_SAVING, kStepOne});
      if (caps.dcStepCount >= 2) controls.downclock.push_back({IDS_DC_EXTREME_POWER_SAVING, kStepTwo});
      if (caps.autoStepCount != 0) controls.downclock.push_back({IDS_STEP_AUTO, kStepValueAuto});
      // With hot-key overclock the boost key owns the overclock step.
      controls.overclockRow = !hotKeyOverclock && controls.overclock.size() > 1;
      controls.downclockRow = controls.downclock.size() > 1;
      break;
    case SwitchKind::kZenthra:
      controls.zenthraSwitch = true;
      break;
    case SwitchKind::kOstrel:
      controls.ostrelSwitch = true;
      break;
    // kBoth fills no list and sets no switch, leaving every flag false.
    case SwitchKind::kBoth:
      break;
  }
  return controls;
}

bool IsStepRowShown(int mode, const StepControls& controls, const StepCapabilities& caps, bool hotKeyOverclock) {
  // A downclock switch type hides the list row in every mode, mode 1 included.
  if (IsDcSwitchType(caps.dcType)) return false;
  if (mode == kd::modes::kModeHighPerformance) {
    return controls.overclockRow && OverclockListAvailable(caps) && !hotKeyOverclock;
  }
  // Outside mode 1, the downclock row shows only in suite modes, and only when the overclock side
  // is not a switch type.
  if (!kd::modes::IsSuiteMode(mode)) return false;
  return controls.downclockRow && DownclockListAvailable(caps) && !IsOcSwitchType(caps.ocType);
}

const std::vector<StepEntry>& StepListOf(int mode, const StepControls& controls) {
  return mode == kd::modes::kModeHighPerformance ? controls.overclock : controls.downclock;
}

StepSelection LoadStepSelection(const std::wstring& configPath, int mode, bool ac) {
  StepSelection selection;
  const bool autoClock = AutoClockOn(configPath);
  // The battery page of mode 1 is editable only while AUTOCLOCK is on, and then shows Auto;
  // otherwise it shows Off and cannot be changed.
  if (mode == kd::modes::kModeHighPerformance && !ac) {
    // On battery no overclock step can be chosen; only "Auto" can be left.
    selection.value = autoClock ? kStepValueAuto : kStepOff;
    selection.enabled = autoClock;
    return selection;
  }
  if (autoClock) {
    selection.value = kStepValueAuto;
    return selection;
  }
  const wchar_t* section = kd::modes::SectionName(mode);
  // An unknown mode keeps the default: Off, enabled.
  if (section == nullptr) return selection;
  // Mode 1 reads its AC overclock key; its battery page has already returned above.
  const wchar_t* key = mode == kd::modes::kModeHighPerformance ? kd::config::kKeyAcOverclock : DownclockKey(ac);
  selection.value = KnownStepValue(kd::config::ReadIntFrom(configPath, section, key, kStepOff));
  return selection;
}

int StepEntryIndex(const std::vector<StepEntry>& entries, int value) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].value == value) return static_cast<int>(i);
  }
  // In a list built by FillStepControls, index 0 is Off.
  return 0;
}

std::optional<int> StepValueToSave(int mode, const StepControls& controls, const StepCapabilities& caps,
                                   bool hotKeyOverclock, int selectedIndex) {
  if (!IsStepRowShown(mode, controls, caps, hotKeyOverclock)) return std::nullopt;
  const std::vector<StepEntry>& entries = StepListOf(mode, controls);
  if (selectedIndex < 0 || static_cast<size_t>(selectedIndex) >= entries.size()) return std::nullopt;
  return entries[selectedIndex].value;
}

void SaveStepValue(const std::wstring& configPath, int mode, bool ac, int entryValue) {
  const wchar_t* section = kd::modes::SectionName(mode);
  if (section == nullptr) return;
  const bool highPerformance = mode == kd::modes::kModeHighPerformance;
  // Auto sets only the general flag. For mode 1 both overclock keys are zeroed, while other modes
  // keep their downclock keys.
  if (entryValue == kStepValueAuto) {
    WriteNumber(configPath, kGeneralSection, kKeyAutoClock, 1);
    if (highPerformance) {
      WriteNumber(configPath, section, kd::config::kKeyDcOverclock, kStepOff);
      WriteNumber(configPath, section, kd::config::kKeyAcOverclock, kStepOff);
    }
    return;
  }
  // Any value other than 1 or 2 is stored as 0.
  const int value = entryValue == kStepOne || entryValue == kStepTwo ? entryValue : kStepOff;
  if (highPerformance) {
    if (ac) {
      WriteNumber(configPath, section, kd::config::kKeyAcOverclock, value);
    } else {
      // The battery page of mode 1 always stores Off.
      WriteNumber(configPath, section, kd::config::kKeyDcOverclock, kStepOff);
    }
  } else {
    WriteNumber(configPath, section, DownclockKey(ac), value);
  }
  // A concrete step clears AUTOCLOCK. For example, saving 2 on a downclock mode's mains page
  // stores 2 under its AC downclock key and sets AUTOCLOCK to 0.
  WriteNumber(configPath, kGeneralSection, kKeyAutoClock, 0);
}

StepReset ResetStoredSteps(const std::wstring& configPath) {
  // A BootDelay read that tests true leaves every key as it is.
  if (kd::reg::ReadDword(kd::reg::kBootDelay)) return StepReset::kNone;
  const wchar_t* const highPerformance = kd::modes::SectionName(kd::modes::kModeHighPerformance);
  WriteNumber(configPath, highPerformance, kd::config::kKeyDcOverclock, kStepOff);
  WriteNumber(configPath, highPerformance, kd::config::kKeyAcOverclock, kStepOff);
  // The loop relies on the modes from kModeEntertainment through kModeBatterySaving being
  // consecutive numbers.
  for (int mode = kd::modes::kModeEntertainment; mode <= kd::modes::kModeBatterySaving; ++mode) {
    const wchar_t* section = kd::modes::SectionName(mode);
    WriteNumber(configPath, section, kd::config::kKeyDcDownclock, kStepOff);
    WriteNumber(configPath, section, kd::config::kKeyAcDownclock, kStepOff);
  }
  // AUTOCLOCK is not touched here, so its current value decides whether the dialog also resets its
  // lists.
  return AutoClockOn(configPath) ? StepReset::kStoredOnly : StepReset::kStoredAndUi;
}

}  // namespace quillon
