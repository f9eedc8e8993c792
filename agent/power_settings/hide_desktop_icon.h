// Hides or shows the desktop's icons as the active scheme says.
#pragma once

#include "my_power_setting.h"

namespace agent {

class CPowerSettingHideDesktopIcon : public CMyPowerSetting {
 public:
  ~CPowerSettingHideDesktopIcon() override = default;
  // Non-zero hides the icon view, 0 shows it; Windows' own "HideIcons"
  // follows so the shell keeps the choice after a restart.
  int OnPowerSettingChanged(DWORD value) override;
};

}  // namespace agent
