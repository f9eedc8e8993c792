// On battery in Battery Saving the desktop turns dark: a wallpaper of the
// screen's size, the taskbar auto-hidden and 16-bit colour. Switching it
// off brings back what the user had, from what was saved when it went on.
#pragma once

#include <atomic>
#include <string>

#include "my_power_setting.h"

namespace agent {

// The picture for a screen of the largest mode w × h: "1024x768.jpg" ...
// "1920x1200.jpg".
const wchar_t* BatteryWallpaperSuffix(DWORD width, DWORD height);

class CPowerSettingBatterySavingDesktop : public CMyPowerSetting {
 public:
  // Picks the picture for the display's largest mode.
  void SetUp() override;
  // 1 switches on, anything else off.
  int OnPowerSettingChanged(DWORD value) override;

  bool taskbarBusy() const { return m_taskbarBusy; }
  bool applied() const { return m_applied; }

 private:
  enum class Switch { kOn, kOff };

  // The "Wallpaper" folder beside the agent and the primary "Q5N.INI";
  // known even to a process that never ran SetUp (uninstall).
  void ResolvePaths();
  void ChooseBatteryWallpaper();
  void SwitchTaskbar(Switch to);
  void SwitchWallpaper(Switch to);
  void SwitchColourDepth(Switch to);

  std::wstring m_batteryWallpaper;
  std::wstring m_wallpaperFolder;
  std::wstring m_configPath;
  std::atomic<bool> m_taskbarBusy{false};
  bool m_applied = false;
};

}  // namespace agent
