// The battery line above the mode buttons and the gauge beside it, worked
// out from the system power status.
#pragma once

#include <windows.h>

#include <string>

namespace quillon {

enum class PowerPage { kOnBattery, kPluggedIn };

struct BatteryLine {
  std::wstring text;        // at most kBatteryLineChars - 1 characters
  PowerPage page;           // the page of the present power source
  int gaugePercent;         // the percent the gauge shows (unknown reads 0)
};

inline constexpr int kBatteryLineChars = 256;

// Texts by string id from resources.
BatteryLine ComposeBatteryLine(const SYSTEM_POWER_STATUS& status, HMODULE resources);

// The gauge: the level picture left of the frame and the fill's width.
UINT BatteryLevelBitmap(int percent);
int BatteryFillWidth(int percent);

}  // namespace quillon
