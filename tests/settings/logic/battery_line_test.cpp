/*
 * Checks that ComposeBatteryLine turns a SYSTEM_POWER_STATUS into the status text, the power page
 * and the gauge percent, and that the gauge's picture and fill width follow the percent. The texts
 * are looked up in the test executable's own module, whose handle is passed in.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "battery_line.h"
#include "skin_ids.h"

namespace {

using quillon::PowerPage;

// The remaining-time value given to the cases with no known time; each of them composes text
// without hours or minutes.
constexpr DWORD kNoTime = 0xFFFFFFFF;

struct LineCase {
  const char* name;
  BYTE acLine;
  BYTE flag;
  BYTE percent;
  DWORD seconds;
  const wchar_t* text;
  PowerPage page;
  int gauge;
};

// Worked rows: 8100 s is 2 hr 15 min, and 2700 s is 45 min. 36000 s (10 hr) is still shown, but
// 36001 s drops the time. A power source of 255 or an unknown percent on battery gives empty text,
// and an unknown percent always gives a gauge of 0.
const LineCase kLineCases[] = {
    {"two hours fifteen", 0, 1, 57, 8100, L"2 hr 15 min (57%) remaining", PowerPage::kOnBattery, 57},
    {"below an hour", 0, 1, 57, 2700, L"45 min (57%) remaining", PowerPage::kOnBattery, 57},
    {"no time", 0, 1, 57, kNoTime, L"57% remaining", PowerPage::kOnBattery, 57},
    {"ten hours is still shown", 0, 1, 90, 36000, L"10 hr 0 min (90%) remaining", PowerPage::kOnBattery, 90},
    {"above ten hours", 0, 1, 90, 36001, L"90% remaining", PowerPage::kOnBattery, 90},
    {"fully charged", 1, 1, 100, kNoTime, L"Fully charged (100%)", PowerPage::kPluggedIn, 100},
    {"charging", 1, 1 | BATTERY_FLAG_CHARGING, 80, kNoTime, L"80% available (plugged in, charging)",
     PowerPage::kPluggedIn, 80},
    {"not charging", 1, 1, 80, kNoTime, L"80% available (plugged in, not charging)", PowerPage::kPluggedIn, 80},
    {"no battery", 1, 128, 255, kNoTime, L"AC online", PowerPage::kPluggedIn, 0},
    // 255 has the charging bit too: an unknown state is not "charging".
    {"battery state unknown", 1, 255, 255, kNoTime, L"AC online", PowerPage::kPluggedIn, 0},
    {"percent unknown on mains", 1, 1, 255, kNoTime, L"AC online", PowerPage::kPluggedIn, 0},
    {"percent unknown on battery", 0, 1, 255, 2700, L"", PowerPage::kOnBattery, 0},
    {"power source unknown", 255, 1, 50, kNoTime, L"", PowerPage::kOnBattery, 50},
};

TEST(BatteryLine, TextPageAndGaugeByPowerStatus) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    SYSTEM_POWER_STATUS status = {};
    status.ACLineStatus = c.acLine;
    status.BatteryFlag = c.flag;
    status.BatteryLifePercent = c.percent;
    status.BatteryLifeTime = c.seconds;
    const quillon::BatteryLine line = quillon::ComposeBatteryLine(status, ::GetModuleHandleW(nullptr));
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.page, c.page);
    EXPECT_EQ(line.gaugePercent, c.gauge);
  }
}

// The pictures change at 10, 33 and 66 percent. Every width equals percent * 127 / 100 rounded
// down: 65 gives 82.55, so 82; 100 gives 127.
TEST(BatteryLine, GaugeLevelPictureAndFill) {
  const struct {
    int percent;
    UINT bitmap;
    int width;
  } cases[] = {{0, IDB_BATTERY_EMPTY, 0},    {9, IDB_BATTERY_EMPTY, 11},    {10, IDB_BATTERY_LOW, 12},
               {32, IDB_BATTERY_LOW, 40},    {33, IDB_BATTERY_MEDIUM, 41},  {65, IDB_BATTERY_MEDIUM, 82},
               {66, IDB_BATTERY_HIGH, 83},   {100, IDB_BATTERY_HIGH, 127}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(quillon::BatteryLevelBitmap(c.percent), c.bitmap);
    EXPECT_EQ(quillon::BatteryFillWidth(c.percent), c.width);
  }
}

}  // namespace
