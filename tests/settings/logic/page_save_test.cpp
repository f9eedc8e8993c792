/*
 * Checks SavePage end to end through SaveAsShown, which replays the dialog's Save. It loads a
 * page, converts it to control readings, applies the user's edit, works out the rows and the step
 * value, and saves with every device unticked. Each test seeds values on other pages and modes
 * first, to show the save touches only the chosen mode and power source.
 */
#include <gtest/gtest.h>

#include <functional>

#include "device_list.h"
#include "logic_fixture.h"
#include "page_save.h"
#include "power_guids.h"
#include "step_lists.h"

namespace {

using quillon::Row;
using namespace kd::power;

class PageSaveTest : public logictest::LogicTest {
 protected:
  // The dialog's Save of what it loaded, with the user's changes.
  void SaveAsShown(int mode, bool ac, const std::function<void(quillon::ControlReadings&)>& edit, int stepIndex,
                   const quillon::StepCapabilities& caps, bool hotKey) {
    const quillon::PageValues loaded = quillon::LoadPageValues(m_path, mode, ac);
    quillon::ControlReadings shown = logictest::ShownAsLoaded(loaded);
    edit(shown);
    quillon::PageSave save;
    // False keeps the brightness row; passing true drops it.
    save.rows = quillon::ValuesToSave(loaded, shown, false);
    const quillon::StepControls controls = quillon::FillStepControls(caps, hotKey);
    save.stepValue = quillon::StepValueToSave(mode, controls, caps, hotKey, stepIndex);
    save.devices = quillon::SupportedDevices();
    // All ticks are false, so each listed device of the page is written as "0".
    save.ticks = std::vector<bool>(save.devices.size(), false);
    quillon::SavePage(m_path, save);
  }
};

TEST_F(PageSaveTest, OnBatteryChangesOnlyBatteryValuesAndKeys) {
  // These mains-page and file values exist only to be checked unchanged after the battery save.
  SetSchemeValue(2, true, kSubgroupDisplay, kSettingDisplayOffTime, 600);
  SetSchemeValue(2, true, kSubgroupProcessor, kSettingCpuThrottleMax, 90);
  SetSchemeValue(2, false, kSubgroupButtons, kSettingSleepButton, 3);
  SetIni(L"ENTERTAINMENT", L"ACCPU", L"2");
  SetIni(L"ENTERTAINMENT", L"ACDOWNCLOCK", L"1");
  const std::optional<DWORD> otherMode = SchemeValue(3, false, kSubgroupDisplay, kSettingDisplayOffTime);

  // Step index 2 of the downclock list {0, 1, 2} saves value 2, which becomes DCDOWNCLOCK "2".
  SaveAsShown(2, false,
              [](quillon::ControlReadings& shown) {
                // Entry 15 is stored as 0.
                shown[Row::kTurnOffDisplay] = 15;  // "Never"
                shown[Row::kMaxProcessorState] = 40;
                // Processor-control entry 1 is stored as "1" in DCCPU.
                shown[Row::kProcessorControl] = 1;
              },
              2, {0, 0, 2, 2, 0}, false);

  EXPECT_EQ(SchemeValue(2, false, kSubgroupDisplay, kSettingDisplayOffTime), 0u);
  EXPECT_EQ(SchemeValue(2, false, kSubgroupProcessor, kSettingCpuThrottleMax), 40u);
  // Sleep-button value 3 has no list entry, so it loads as index -1 and is not written back.
  EXPECT_EQ(SchemeValue(2, false, kSubgroupButtons, kSettingSleepButton), 3u) << "a sleep-button 3 survives";
  EXPECT_EQ(Ini(L"ENTERTAINMENT", L"DCCPU"), L"1");
  EXPECT_EQ(Ini(L"ENTERTAINMENT", L"DCDOWNCLOCK"), L"2");
  EXPECT_EQ(Ini(L"ENTERTAINMENT", L"DCDevice4"), L"0");

  EXPECT_EQ(SchemeValue(2, true, kSubgroupDisplay, kSettingDisplayOffTime), 600u);
  EXPECT_EQ(SchemeValue(2, true, kSubgroupProcessor, kSettingCpuThrottleMax), 90u);
  EXPECT_EQ(Ini(L"ENTERTAINMENT", L"ACCPU"), L"2");
  EXPECT_EQ(Ini(L"ENTERTAINMENT", L"ACDOWNCLOCK"), L"1");
  EXPECT_EQ(Ini(L"ENTERTAINMENT", L"ACDevice4"), L"<absent>");
  // A mode that was not saved keeps exactly what it had, even nullopt.
  EXPECT_EQ(SchemeValue(3, false, kSubgroupDisplay, kSettingDisplayOffTime), otherMode);
}

// With OCBYHKEY set, the overclock list holds only Off, so StepValueToSave gives nothing for mode
// 1 and neither AUTOCLOCK nor ACOVERCLOCK is rewritten.
TEST_F(PageSaveTest, HotKeyOverclockKeepsTheStepsTheUserNeverSaw) {
  SetIni(L"Q5N", L"OCBYHKEY", L"1");
  SetIni(L"Q5N", L"AUTOCLOCK", L"1");
  SetIni(L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"2");
  const quillon::StepCapabilities caps{0, 0, 2, 2, 1};
  ASSERT_TRUE(quillon::ReadHotKeyOverclock(m_path));
  // The hidden overclock list shows "Off", its only entry.
  SaveAsShown(1, true, [](quillon::ControlReadings&) {}, 0, caps, true);
  EXPECT_EQ(Ini(L"Q5N", L"AUTOCLOCK"), L"1");
  EXPECT_EQ(Ini(L"HIGHPERFORMANCE", L"ACOVERCLOCK"), L"2");
}

}  // namespace
