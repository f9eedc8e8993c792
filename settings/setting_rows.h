// The setting rows of the dialog: what each list offers, which stored value
// each entry stands for, and loading and saving one mode's page (battery or
// mains) as plain values. The dialog moves them into and out of its
// controls.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

enum class Row : int {
  kProcessorControl,
  kMaxProcessorState,
  kMinProcessorState,
  kSleepAfter,
  kHibernateAfter,
  kTurnOffHdd,
  kTurnOffDisplay,
  kBrightness,
  kLidSwitch,
  kPowerButton,
  kSleepButton,
  kStartMenuButton,
  kWakePassword,
  kHideDesktopIcons,      // mode 3
  kPresentationMode,      // mode 3
  kBatterySavingDesktop,  // mode 4
  kDeactivateSidebar,     // mode 4
};
inline constexpr int kRowCount = 17;

// One list entry: its text by string id and the value it stands for.
struct ListEntry {
  UINT textId;
  DWORD value;
};

struct ListEntries {
  const ListEntry* begin;
  size_t count;
};

// The entries of a list row in list order; none for the three sliders.
ListEntries EntriesOf(Row row);
bool IsSlider(Row row);

// The entry showing a stored value; -1 (no selection) for a value no entry
// has, or none.
int ListIndexOf(Row row, std::optional<DWORD> stored);
// The stored value of a list's selection; none for -1 or a bad index.
std::optional<DWORD> StoredValueAt(Row row, int index);

// Windows 7 keeps the brightness as the monitor's level: the index of the
// level nearest the percent (the lower on a tie); -1 without levels.
int BrightnessLevelIndex(DWORD percent, const std::vector<BYTE>& ascendingLevels);

// One page of one mode as stored. Rows that do not belong to the mode, or
// whose value could not be read, hold nothing.
struct PageValues {
  int mode = 0;
  bool ac = false;
  std::optional<DWORD> rows[kRowCount];

  std::optional<DWORD>& operator[](Row row) { return rows[static_cast<int>(row)]; }
  const std::optional<DWORD>& operator[](Row row) const { return rows[static_cast<int>(row)]; }
};

// Brightness is the scheme's percent, except on Windows 7 where the
// dialog shows and applies the monitor's level instead.
PageValues LoadPageValues(const std::wstring& configPath, int mode, bool ac);

// What the controls show when Save is pressed: the list's selection index
// for a list row, the position for a slider (brightness: the percent; on
// Windows 7 the level, which is never written here).
struct ControlReadings {
  int value[kRowCount];

  int& operator[](Row row) { return value[static_cast<int>(row)]; }
  int operator[](Row row) const { return value[static_cast<int>(row)]; }
};

// The values to save from what was loaded and what the controls show, for
// the mode and page they were loaded for: a list without selection gives
// nothing; a slider whose value could not be loaded gives nothing either
// (its position was never a value of this page).
PageValues ValuesToSave(const PageValues& loaded, const ControlReadings& shown, bool windows7);

// Save steps of the rows, each writing only rows that hold a value.
// Processor control: "DCCPU" / "ACCPU" of the mode's section.
void SaveProcessorControl(const std::wstring& configPath, const PageValues& values);
// Custom settings of modes 3 and 4, into the mode's own scheme.
void SaveCustomRows(const PageValues& values);
// Time-outs, brightness (not on Windows 7), processor states.
void SaveSchemeRows(const PageValues& values, bool windows7);
// Lid switch, buttons and wake-up password.
void SaveButtonRows(const PageValues& values);

}  // namespace quillon
