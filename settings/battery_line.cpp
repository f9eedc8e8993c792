#include "battery_line.h"

#include <cwchar>

#include "resource_text.h"
#include "skin_ids.h"
#include "string_ids.h"

namespace quillon {
namespace {

constexpr BYTE kAcOnline = 1;
constexpr BYTE kUnknown = 255;
constexpr BYTE kFlagNoBattery = 128;
constexpr DWORD kSecondsPerHour = 3600;
constexpr DWORD kSecondsPerMinute = 60;
// From ten hours on the estimate is not worth showing.
constexpr DWORD kLongestShownTime = 36000;
constexpr int kFillWidth = 127;

// Bounded formatting: a long translated piece shortens the line rather than
// overrunning it.
template <typename... Args>
std::wstring Format(const wchar_t* format, Args... args) {
  wchar_t buffer[kBatteryLineChars] = {};
  std::swprintf(buffer, kBatteryLineChars, format, args...);
  buffer[kBatteryLineChars - 1] = L'\0';
  return buffer;
}

std::wstring MainsText(const SYSTEM_POWER_STATUS& status, HMODULE resources) {
  const int percent = status.BatteryLifePercent;
  // No battery, or a battery the system says nothing about: no percent to
  // show (an unknown percent reads 255).
  if (status.BatteryFlag == kFlagNoBattery || status.BatteryFlag == kUnknown || percent == kUnknown) {
    return Format(L"%ls", LoadResourceText(resources, IDS_BATTERY_AC_ONLINE).c_str());
  }
  if ((status.BatteryFlag & BATTERY_FLAG_CHARGING) != 0) {
    return Format(L"%d%% %ls", percent, LoadResourceText(resources, IDS_BATTERY_CHARGING).c_str());
  }
  if (percent == 100) {
    return Format(L"%ls (%d%%)", LoadResourceText(resources, IDS_BATTERY_FULLY_CHARGED).c_str(), percent);
  }
  return Format(L"%d%% %ls", percent, LoadResourceText(resources, IDS_BATTERY_NOT_CHARGING).c_str());
}

std::wstring BatteryText(const SYSTEM_POWER_STATUS& status, HMODULE resources) {
  const int percent = status.BatteryLifePercent;
  // Without a percent every form of the line would show a made-up number.
  if (percent == kUnknown) return std::wstring();
  const std::wstring remaining = LoadResourceText(resources, IDS_BATTERY_REMAINING);
  const DWORD seconds = status.BatteryLifeTime;  // (DWORD)-1: not reported
  if (seconds > kLongestShownTime) return Format(L"%d%% %ls", percent, remaining.c_str());
  const std::wstring minutesUnit = LoadResourceText(resources, IDS_BATTERY_MINUTES);
  const int hours = static_cast<int>(seconds / kSecondsPerHour);
  const int minutes = static_cast<int>(seconds % kSecondsPerHour / kSecondsPerMinute);
  std::wstring line;
  if (hours > 0) {
    line = Format(L"%d %ls %d", hours, LoadResourceText(resources, IDS_BATTERY_HOURS).c_str(), minutes);
    line = Format(L"%ls %ls (%d%%)", line.c_str(), minutesUnit.c_str(), percent);
  } else {
    line = Format(L"%d %ls (%d%%)", minutes, minutesUnit.c_str(), percent);
  }
  return Format(L"%ls %ls", line.c_str(), remaining.c_str());
}

}  // namespace

BatteryLine ComposeBatteryLine(const SYSTEM_POWER_STATUS& status, HMODULE resources) {
  BatteryLine line;
  line.page = status.ACLineStatus == kAcOnline ? PowerPage::kPluggedIn : PowerPage::kOnBattery;
  line.gaugePercent = status.BatteryLifePercent == kUnknown ? 0 : status.BatteryLifePercent;
  if (status.ACLineStatus == kAcOnline) {
    line.text = MainsText(status, resources);
  } else if (status.ACLineStatus != kUnknown) {
    line.text = BatteryText(status, resources);
  }
  return line;
}

UINT BatteryLevelBitmap(int percent) {
  if (percent < 10) return IDB_BATTERY_EMPTY;
  if (percent < 33) return IDB_BATTERY_LOW;
  if (percent <= 65) return IDB_BATTERY_MEDIUM;
  return IDB_BATTERY_HIGH;
}

int BatteryFillWidth(int percent) { return percent * kFillWidth / 100; }

}  // namespace quillon
