// The overclock and downclock step lists: what they offer for the
// firmware's step types and counts, which entry a mode's page shows, what
// saving an entry stores, and the reset of stored steps after a resume.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace quillon {

// What the overclock object reports, read once at start.
struct StepCapabilities {
  DWORD ocType = 0;
  DWORD dcType = 0;
  DWORD ocStepCount = 0;
  DWORD dcStepCount = 0;
  DWORD autoStepCount = 0;
};

// Types whose steps the dialog offers as an on/off switch instead of a list.
bool IsOcSwitchType(DWORD ocType);
bool IsDcSwitchType(DWORD dcType);

enum class SwitchKind : int { kLists = 0, kZenthra = 1, kOstrel = 2, kBoth = 3 };
SwitchKind SwitchKindOf(const StepCapabilities& caps);

// "Overclock list available" and "downclock list available".
bool OverclockListAvailable(const StepCapabilities& caps);
bool DownclockListAvailable(const StepCapabilities& caps);

// [Q5N] "OCBYHKEY" reads exactly 1.
bool ReadHotKeyOverclock(const std::wstring& configPath);

struct StepEntry {
  UINT textId;
  int value;  // 0 off, 1 and 2 the steps, 9 "Auto"
};

// The controls after the fill. A list's row (list, label, bullet) is
// shown and enabled only where it says so; the switches likewise.
struct StepControls {
  SwitchKind kind = SwitchKind::kLists;
  std::vector<StepEntry> overclock;
  std::vector<StepEntry> downclock;
  bool overclockRow = false;
  bool downclockRow = false;
  bool zenthraSwitch = false;
  bool ostrelSwitch = false;
};

StepControls FillStepControls(const StepCapabilities& caps, bool hotKeyOverclock);

// Whether the step list row is shown in a mode (mode 1: the overclock
// list, else the downclock list). Only a shown list is saved.
bool IsStepRowShown(int mode, const StepControls& controls, const StepCapabilities& caps, bool hotKeyOverclock);

// The list of a mode: overclock for mode 1, downclock for the others.
const std::vector<StepEntry>& StepListOf(int mode, const StepControls& controls);

// What a mode's page shows: the entry with this value (the first entry when
// none has it) and whether the list can be changed.
struct StepSelection {
  int value = 0;
  bool enabled = true;
};
StepSelection LoadStepSelection(const std::wstring& configPath, int mode, bool ac);

// Index of the entry with the value; 0 ("Off") when no entry has it.
int StepEntryIndex(const std::vector<StepEntry>& entries, int value);

// The entry value a Save stores for the mode: none when the mode's list row
// is not shown (a hidden list was never the user's choice) or nothing is
// selected.
std::optional<int> StepValueToSave(int mode, const StepControls& controls, const StepCapabilities& caps,
                                   bool hotKeyOverclock, int selectedIndex);

// Stores the selected entry's value for the mode and page.
void SaveStepValue(const std::wstring& configPath, int mode, bool ac, int entryValue);

// After a resume, where the firmware gives no delayed start ("BootDelay"
// cannot be read with full access), every stored step goes back to "0".
enum class StepReset {
  kNone,         // nothing was reset
  kStoredOnly,   // the keys were reset; "AUTOCLOCK" is set, the screen stays
  kStoredAndUi,  // and the dialog shows normal pictures and "Off" in both lists
};
StepReset ResetStoredSteps(const std::wstring& configPath);

}  // namespace quillon
