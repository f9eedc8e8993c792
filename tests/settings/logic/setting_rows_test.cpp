/*
 * Checks the setting-row tables and the page store. ListIndexOf maps a stored value to its list
 * entry, or -1 for none or nothing read, and StoredValueAt maps an entry back.
 * BrightnessLevelIndex picks a monitor level for a percent. The fixture tests load a mode's page
 * from its scheme and the configuration file. They also check that ValuesToSave leaves out any row
 * the controls could not show.
 */
#include <gtest/gtest.h>

#include "custom_setting_definition.h"
#include "logic_fixture.h"
#include "power_guids.h"
#include "setting_rows.h"
#include "string_ids.h"

namespace {

using quillon::Row;
using namespace kd::power;

TEST(SettingRows, StoredValuesAndListEntries) {
  const struct {
    const char* name;
    Row row;
    std::optional<DWORD> stored;
    int index;
  } cases[] = {
      {"never", Row::kTurnOffDisplay, 0, 15},
      {"five hours", Row::kTurnOffDisplay, 18000, 14},
      {"one minute", Row::kSleepAfter, 60, 0},
      {"not a list time", Row::kTurnOffDisplay, 240, -1},
      {"nothing read", Row::kTurnOffHdd, std::nullopt, -1},
      {"processor control", Row::kProcessorControl, 2, 2},
      {"processor control without entry", Row::kProcessorControl, 3, -1},
      {"sleep button hibernate", Row::kSleepButton, 2, 2},
      {"sleep button shut down has no entry", Row::kSleepButton, 3, -1},
      {"lid shut down", Row::kLidSwitch, 3, 3},
      {"start menu sleep", Row::kStartMenuButton, 0, 0},
      {"password yes", Row::kWakePassword, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quillon::ListIndexOf(c.row, c.stored), c.index);
    // The round trip back to the stored value is checked only for values that have an entry.
    if (c.index >= 0) {
      EXPECT_EQ(quillon::StoredValueAt(c.row, c.index), c.stored);
    }
  }
  EXPECT_EQ(quillon::StoredValueAt(Row::kTurnOffDisplay, -1), std::nullopt);
  EXPECT_EQ(quillon::EntriesOf(Row::kTurnOffDisplay).begin[15].textId, static_cast<UINT>(IDS_TIME_NEVER));
  EXPECT_EQ(quillon::EntriesOf(Row::kStartMenuButton).begin[0].textId, static_cast<UINT>(IDS_ACTION_SLEEP));
  EXPECT_TRUE(quillon::IsSlider(Row::kBrightness));
}

TEST(SettingRows, BrightnessPercentToMonitorLevel) {
  const std::vector<BYTE> levels = {0, 20, 40, 60, 80, 100};
  const struct {
    DWORD percent;
    int index;
  } cases[] = {{50, 2}, {51, 3}, {0, 0}, {100, 5}, {9, 0}, {11, 1}};
  for (const auto& c : cases) EXPECT_EQ(quillon::BrightnessLevelIndex(c.percent, levels), c.index) << c.percent;
  EXPECT_EQ(quillon::BrightnessLevelIndex(5, {10, 50}), 0);
  EXPECT_EQ(quillon::BrightnessLevelIndex(90, {10, 50}), 1);
  EXPECT_EQ(quillon::BrightnessLevelIndex(50, {}), -1);
}

class RowStoreTest : public logictest::LogicTest {};

TEST_F(RowStoreTest, LoadReadsTheModesPageAndItsProcessorControl) {
  SetSchemeValue(2, false, kSubgroupDisplay, kSettingDisplayOffTime, 240);
  SetSchemeValue(2, true, kSubgroupDisplay, kSettingDisplayOffTime, 18000);
  SetSchemeValue(2, false, kSubgroupButtons, kSettingSleepButton, 3);
  SetIni(L"ENTERTAINMENT", L"DCCPU", L"1");
  // ACCPU 7 is not an entry, so it loads as 0.
  SetIni(L"ENTERTAINMENT", L"ACCPU", L"7");

  const quillon::PageValues dc = quillon::LoadPageValues(m_path, 2, false);
  EXPECT_EQ(dc[Row::kTurnOffDisplay], 240u);
  EXPECT_EQ(dc[Row::kSleepButton], 3u);
  EXPECT_EQ(dc[Row::kProcessorControl], 1u);
  // Mode 2 has no custom rows, so they load as nothing.
  EXPECT_FALSE(dc[Row::kHideDesktopIcons]) << "custom rows belong to modes 3 and 4";

  const quillon::PageValues ac = quillon::LoadPageValues(m_path, 2, true);
  EXPECT_EQ(ac[Row::kTurnOffDisplay], 18000u);
  EXPECT_EQ(ac[Row::kProcessorControl], 0u) << "an unknown level reads as the first entry";
}

TEST_F(RowStoreTest, CustomRowsOfModesThreeAndFour) {
  // Nothing written and no default: mode 3 shows "No", mode 4 nothing.
  SetSchemeValue(3, false, kSubgroupCustom, agent::kPresentationModeDefinition.setting, 5);
  const quillon::PageValues mode3 = quillon::LoadPageValues(m_path, 3, false);
  EXPECT_EQ(mode3[Row::kHideDesktopIcons], 0u);
  EXPECT_EQ(mode3[Row::kPresentationMode], 0u);
  const quillon::PageValues mode4 = quillon::LoadPageValues(m_path, 4, false);
  EXPECT_FALSE(mode4[Row::kBatterySavingDesktop]);
  EXPECT_FALSE(mode4[Row::kPresentationMode]);

  // Saved as shown: a row the scheme could not say stays unwritten.
  quillon::ControlReadings shown{};
  // A reading of -1 means no entry, so that row stays unwritten.
  shown[Row::kBatterySavingDesktop] = -1;
  // Sidebar reading 1 is written only to mode 4's DC value; its AC value stays unreadable.
  shown[Row::kDeactivateSidebar] = 1;
  const quillon::PageValues save = quillon::ValuesToSave(mode4, shown, false);
  quillon::SaveCustomRows(save);
  EXPECT_EQ(SchemeValue(4, false, kSubgroupCustom, agent::kSidebarDefinition.setting), 1u);
  EXPECT_FALSE(SchemeValue(4, false, kSubgroupCustom, agent::kBatterySavingDesktopDefinition.setting));
  EXPECT_FALSE(SchemeValue(4, true, kSubgroupCustom, agent::kSidebarDefinition.setting));
}

TEST_F(RowStoreTest, ValuesToSaveKeepWhatCannotBeShown) {
  SetSchemeValue(1, true, kSubgroupDisplay, kSettingDisplayOffTime, 240);
  SetSchemeValue(1, true, kSubgroupButtons, kSettingSleepButton, 3);
  const quillon::PageValues loaded = quillon::LoadPageValues(m_path, 1, true);

  // The dialog's controls after loading, one row changed by the user.
  quillon::ControlReadings shown = logictest::ShownAsLoaded(loaded);
  // Entry 3 of the sleep list is stored as 300 s.
  shown[Row::kSleepAfter] = 3;  // "5 minutes"
  const quillon::PageValues save = quillon::ValuesToSave(loaded, shown, false);
  EXPECT_EQ(save.mode, 1);
  EXPECT_TRUE(save.ac);
  EXPECT_FALSE(save[Row::kTurnOffDisplay]) << "240 s has no entry";
  EXPECT_FALSE(save[Row::kSleepButton]) << "sleep button 3 has no entry";
  EXPECT_EQ(save[Row::kSleepAfter], 300u);
  // The slider row keeps its loaded value.
  EXPECT_EQ(save[Row::kMaxProcessorState], loaded[Row::kMaxProcessorState]);
  EXPECT_FALSE(save[Row::kPresentationMode]);
  // With true, brightness is never saved.
  EXPECT_FALSE(quillon::ValuesToSave(loaded, shown, true)[Row::kBrightness]) << "Windows 7 applies the level";
}

}  // namespace
