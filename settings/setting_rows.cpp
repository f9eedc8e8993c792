/*
 * Maps each dialog row to its list of entries and its place in a power scheme, then loads and
 * saves one mode's battery or mains page as plain values. LoadPageValues reads every scheme row
 * that belongs to the mode through the power API, and the processor control from the INI file.
 * ValuesToSave turns the controls' readings back into a PageValues for the same mode and page. The
 * four Save functions then write only the rows that hold a value. EntriesOf is the single source
 * for the lists: IsSlider, ListIndexOf and StoredValueAt all derive from it, so a row's list and
 * its stored values stay in step.
 */
#include "setting_rows.h"

#include <powrprof.h>

#include <cwchar>
#include <iterator>

#include "config_file.h"
#include "custom_setting_definition.h"
#include "mode_table.h"
#include "power_guids.h"
#include "string_ids.h"

namespace quillon {
namespace {

using kd::power::kSubgroupButtons;
using kd::power::kSubgroupCustom;

// Processor control entries; each value is the index stored in the mode's INI key, not a scheme
// value.
constexpr ListEntry kProcessorEntries[] = {
    {IDS_CPU_MAX_PERFORMANCE, 0}, {IDS_CPU_MODERATE_SAVING, 1}, {IDS_CPU_MAX_SAVING, 2}};

// Time-out entries in seconds, as the scheme stores them. "Never" is 0, so ListIndexOf maps a
// stored 0 to index 15, the last entry, and 600 to index 4.
constexpr ListEntry kTimeEntries[] = {
    {IDS_TIME_1_MINUTE, 60},     {IDS_TIME_2_MINUTES, 120},  {IDS_TIME_3_MINUTES, 180},
    {IDS_TIME_5_MINUTES, 300},   {IDS_TIME_10_MINUTES, 600}, {IDS_TIME_15_MINUTES, 900},
    {IDS_TIME_20_MINUTES, 1200}, {IDS_TIME_25_MINUTES, 1500}, {IDS_TIME_30_MINUTES, 1800},
    {IDS_TIME_45_MINUTES, 2700}, {IDS_TIME_1_HOUR, 3600},    {IDS_TIME_2_HOURS, 7200},
    {IDS_TIME_3_HOURS, 10800},   {IDS_TIME_4_HOURS, 14400},  {IDS_TIME_5_HOURS, 18000},
    {IDS_TIME_NEVER, 0}};

// Lid and power button actions run 0 to 3. The sleep button list stops at 2, and the Start menu
// list numbers its own three actions from 0, so one text can stand for different stored values on
// different rows.
constexpr ListEntry kButtonEntries[] = {
    {IDS_ACTION_DO_NOTHING, 0}, {IDS_ACTION_SLEEP, 1}, {IDS_ACTION_HIBERNATE, 2}, {IDS_ACTION_SHUT_DOWN, 3}};
constexpr ListEntry kSleepButtonEntries[] = {
    {IDS_ACTION_DO_NOTHING, 0}, {IDS_ACTION_SLEEP, 1}, {IDS_ACTION_HIBERNATE, 2}};
constexpr ListEntry kStartMenuEntries[] = {{IDS_ACTION_SLEEP, 0}, {IDS_ACTION_HIBERNATE, 1}, {IDS_ACTION_SHUT_DOWN, 2}};
constexpr ListEntry kNoYesEntries[] = {{IDS_NO, 0}, {IDS_YES, 1}};

// Where a scheme row lives; the processor control is an INI key instead.
struct SchemeRow {
  Row row;
  const GUID* subgroup;
  const GUID* setting;
  int mode;  // the custom rows belong to one mode; 0: every mode
};

// Only rows with a place in a scheme appear here, so kProcessorControl is absent and SchemeRowOf
// falls back for it. The four custom rows use the settings of the agent's custom definitions under
// the custom subgroup.
const SchemeRow kSchemeRows[] = {
    {Row::kMaxProcessorState, &kd::power::kSubgroupProcessor, &kd::power::kSettingCpuThrottleMax, 0},
    {Row::kMinProcessorState, &kd::power::kSubgroupProcessor, &kd::power::kSettingCpuThrottleMin, 0},
    {Row::kSleepAfter, &kd::power::kSubgroupSleep, &kd::power::kSettingSleepAfter, 0},
    {Row::kHibernateAfter, &kd::power::kSubgroupSleep, &kd::power::kSettingHibernateAfter, 0},
    {Row::kTurnOffHdd, &kd::power::kSubgroupDisk, &kd::power::kSettingHddOffTime, 0},
    {Row::kTurnOffDisplay, &kd::power::kSubgroupDisplay, &kd::power::kSettingDisplayOffTime, 0},
    {Row::kBrightness, &kd::power::kSubgroupDisplay, &kd::power::kSettingDisplayBrightness, 0},
    {Row::kLidSwitch, &kSubgroupButtons, &kd::power::kSettingLidClose, 0},
    {Row::kPowerButton, &kSubgroupButtons, &kd::power::kSettingPowerButton, 0},
    {Row::kSleepButton, &kSubgroupButtons, &kd::power::kSettingSleepButton, 0},
    {Row::kStartMenuButton, &kSubgroupButtons, &kd::power::kSettingStartMenuButton, 0},
    {Row::kWakePassword, &kd::power::kSubgroupNone, &kd::power::kSettingRequirePassword, 0},
    {Row::kHideDesktopIcons, &kSubgroupCustom, &agent::kHideDesktopIconDefinition.setting, kd::modes::kModeQuietOffice},
    {Row::kPresentationMode, &kSubgroupCustom, &agent::kPresentationModeDefinition.setting, kd::modes::kModeQuietOffice},
    {Row::kBatterySavingDesktop, &kSubgroupCustom, &agent::kBatterySavingDesktopDefinition.setting,
     kd::modes::kModeBatterySaving},
    {Row::kDeactivateSidebar, &kSubgroupCustom, &agent::kSidebarDefinition.setting, kd::modes::kModeBatterySaving},
};

// Linear lookup. A row missing from the table, which is only kProcessorControl, gets the first
// entry, whose mode 0 makes ValuesToSave treat it as shared by every mode.
const SchemeRow& SchemeRowOf(Row row) {
  for (const SchemeRow& r : kSchemeRows) {
    if (r.row == row) return r;
  }
  return kSchemeRows[0];
}

// The order of the writes on Save.
constexpr Row kMode3CustomRows[] = {Row::kPresentationMode, Row::kHideDesktopIcons};
constexpr Row kMode4CustomRows[] = {Row::kBatterySavingDesktop, Row::kDeactivateSidebar};
constexpr Row kTimeAndSliderRows[] = {Row::kTurnOffHdd,    Row::kSleepAfter,        Row::kHibernateAfter,
                                      Row::kTurnOffDisplay, Row::kBrightness,       Row::kMinProcessorState,
                                      Row::kMaxProcessorState};
constexpr Row kButtonRows[] = {Row::kLidSwitch, Row::kSleepButton, Row::kPowerButton, Row::kStartMenuButton,
                               Row::kWakePassword};

// The index a stored processor control reads as: 0 to 3 as they are (3 has
// no entry), anything else as the first entry.
constexpr int kProcessorHighestStored = 3;
// The mode-3 custom rows read a value above this (or a failed read) as "No".
constexpr DWORD kCustomHighestShown = 2;

// Deduces N from the array, so each ListEntries count always matches its table.
template <size_t N>
constexpr ListEntries Entries(const ListEntry (&entries)[N]) {
  return ListEntries{entries, N};
}

// Reads the AC or DC index of the row's setting in the given scheme. A failed read comes back as
// none, which later shows as no selection or skips the save.
std::optional<DWORD> ReadScheme(const GUID& scheme, const SchemeRow& row, bool ac) {
  DWORD value = 0;
  const DWORD rc = ac ? ::PowerReadACValueIndex(nullptr, &scheme, row.subgroup, row.setting, &value)
                      : ::PowerReadDCValueIndex(nullptr, &scheme, row.subgroup, row.setting, &value);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  return value;
}

// Writes one row into the scheme of values.mode, on the page that values.ac names. A row holding
// nothing, or a mode FindMode does not know, writes nothing.
void WriteScheme(const PageValues& values, Row row) {
  const std::optional<DWORD>& value = values[row];
  const kd::modes::ModeInfo* mode = kd::modes::FindMode(values.mode);
  if (!value || mode == nullptr) return;
  const SchemeRow& r = SchemeRowOf(row);
  // A failed write leaves the stored value; the other rows still go on.
  if (values.ac) {
    ::PowerWriteACValueIndex(nullptr, &mode->scheme, r.subgroup, r.setting, *value);
  } else {
    ::PowerWriteDCValueIndex(nullptr, &mode->scheme, r.subgroup, r.setting, *value);
  }
}

// The processor control is kept per page under two INI keys of the mode's section.
const wchar_t* ProcessorKey(bool ac) { return ac ? kd::config::kKeyAcCpu : kd::config::kKeyDcCpu; }

}  // namespace

// Several rows share one table. The three slider rows fall through to an empty list, and that
// empty count is what IsSlider tests.
ListEntries EntriesOf(Row row) {
  switch (row) {
    case Row::kProcessorControl:
      return Entries(kProcessorEntries);
    case Row::kSleepAfter:
    case Row::kHibernateAfter:
    case Row::kTurnOffHdd:
    case Row::kTurnOffDisplay:
      return Entries(kTimeEntries);
    case Row::kLidSwitch:
    case Row::kPowerButton:
      return Entries(kButtonEntries);
    case Row::kSleepButton:
      return Entries(kSleepButtonEntries);
    case Row::kStartMenuButton:
      return Entries(kStartMenuEntries);
    case Row::kWakePassword:
    case Row::kHideDesktopIcons:
    case Row::kPresentationMode:
    case Row::kBatterySavingDesktop:
    case Row::kDeactivateSidebar:
      return Entries(kNoYesEntries);
    case Row::kMaxProcessorState:
    case Row::kMinProcessorState:
    case Row::kBrightness:
      break;
  }
  return ListEntries{nullptr, 0};
}

bool IsSlider(Row row) { return EntriesOf(row).count == 0; }

// Searches by stored value, so a value no entry has, such as a stored 45 on a time row, gives -1.
int ListIndexOf(Row row, std::optional<DWORD> stored) {
  if (!stored) return -1;
  const ListEntries entries = EntriesOf(row);
  for (size_t i = 0; i < entries.count; ++i) {
    if (entries.begin[i].value == *stored) return static_cast<int>(i);
  }
  return -1;
}

// Inverse of ListIndexOf: index 15 of a time row gives 0 ("Never"). An index of -1 or one past the
// list's end gives none.
std::optional<DWORD> StoredValueAt(Row row, int index) {
  const ListEntries entries = EntriesOf(row);
  if (index < 0 || static_cast<size_t>(index) >= entries.count) return std::nullopt;
  return entries.begin[index].value;
}

// Walks the ascending levels to the first one at or above the percent, then picks it or its lower
// neighbour by distance. With levels {10, 40, 70, 100} and 50, below is 10 and above is 20, so
// index 1. A percent of 55 ties at 15 and also gives 1, and 120 gives the last index, 3.
int BrightnessLevelIndex(DWORD percent, const std::vector<BYTE>& levels) {
  if (levels.empty()) return -1;
  if (percent <= levels.front()) return 0;
  for (size_t i = 1; i < levels.size(); ++i) {
    if (percent > levels[i]) continue;
    const DWORD below = percent - levels[i - 1];
    const DWORD above = levels[i] - percent;
    return static_cast<int>(above < below ? i : i - 1);
  }
  return static_cast<int>(levels.size() - 1);
}

PageValues LoadPageValues(const std::wstring& configPath, int mode, bool ac) {
  PageValues values;
  values.mode = mode;
  values.ac = ac;
  const kd::modes::ModeInfo* info = kd::modes::FindMode(mode);
  // An unknown mode returns the page with every row empty, so nothing of it is saved later.
  if (info == nullptr) return values;

  for (const SchemeRow& row : kSchemeRows) {
    // Skips the custom rows of other modes, leaving them empty.
    if (row.mode != 0 && row.mode != mode) continue;
    values[row.row] = ReadScheme(info->scheme, row, ac);
  }
  // A mode-3 row that cannot be read shows "No"; mode 4's show what they read.
  if (mode == kd::modes::kModeQuietOffice) {
    for (Row row : kMode3CustomRows) {
      if (!values[row] || *values[row] > kCustomHighestShown) values[row] = 0;
    }
  }

  // The INI value defaults to 0, and -1 or 7 read as 0. A 3 is kept and later shows no selection.
  const int cpu = kd::config::ReadIntFrom(configPath, info->section, ProcessorKey(ac), 0);
  values[Row::kProcessorControl] = static_cast<DWORD>(cpu >= 0 && cpu <= kProcessorHighestStored ? cpu : 0);
  return values;
}

PageValues ValuesToSave(const PageValues& loaded, const ControlReadings& shown, bool windows7) {
  PageValues save;
  save.mode = loaded.mode;
  save.ac = loaded.ac;
  // Walks all rows by enum value, so kRowCount must match the enum.
  for (int i = 0; i < kRowCount; ++i) {
    const Row row = static_cast<Row>(i);
    const int owner = SchemeRowOf(row).mode;
    // The explicit processor check keeps the processor row in every mode, on top of its table
    // fallback already giving owner 0.
    if (row != Row::kProcessorControl && owner != 0 && owner != loaded.mode) continue;
    if (!IsSlider(row)) {
      // A list with no selection (-1) stores nothing, because StoredValueAt returns none for it.
      save[row] = StoredValueAt(row, shown[row]);
    } else if (loaded[row] && !(row == Row::kBrightness && windows7) && shown[row] >= 0) {
      save[row] = static_cast<DWORD>(shown[row]);
    }
  }
  return save;
}

// Writes the index as decimal text, such as 2 as "2". Nothing is written without a value or
// without a section for the mode.
void SaveProcessorControl(const std::wstring& configPath, const PageValues& values) {
  const std::optional<DWORD>& index = values[Row::kProcessorControl];
  const wchar_t* section = kd::modes::SectionName(values.mode);
  if (!index || section == nullptr) return;
  wchar_t text[16];
  std::swprintf(text, 16, L"%d", static_cast<int>(*index));
  kd::config::WriteStringTo(configPath, section, ProcessorKey(values.ac), text);
}

// Only the modes that own the custom rows write anything here; every other mode writes nothing.
void SaveCustomRows(const PageValues& values) {
  if (values.mode == kd::modes::kModeQuietOffice) {
    for (Row row : kMode3CustomRows) WriteScheme(values, row);
  } else if (values.mode == kd::modes::kModeBatterySaving) {
    for (Row row : kMode4CustomRows) WriteScheme(values, row);
  }
}

void SaveSchemeRows(const PageValues& values, bool windows7) {
  for (Row row : kTimeAndSliderRows) {
    // A second guard, besides ValuesToSave, so brightness is never written on Windows 7.
    if (row == Row::kBrightness && windows7) continue;
    WriteScheme(values, row);
  }
}

void SaveButtonRows(const PageValues& values) {
  // Writes the rows in kButtonRows order; rows holding nothing are skipped inside WriteScheme.
  for (Row row : kButtonRows) WriteScheme(values, row);
}

}  // namespace quillon
