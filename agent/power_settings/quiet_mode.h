// The firmware's quiet fan mode, switched as the active scheme says where
// the firmware has one. Hidden from Windows' own power options.
#pragma once

#include "my_power_setting.h"

namespace agent {

class CPowerSettingQuietMode : public CMyPowerSetting {
 public:
  ~CPowerSettingQuietMode() override = default;

  // Non-zero asks the firmware for its quiet mode, 0 for its normal mode;
  // nothing where the firmware has no quiet mode. 1 when the request
  // reached the firmware, else 0.
  int OnPowerSettingChanged(DWORD value) override;
  // Hides the setting, at every start.
  void SetUp() override;
  // Asks the firmware whether it has a quiet mode.
  void OnMonitoringStarted() override;

  bool supported() const { return m_supported != 0; }

 private:
  void QuerySupport();

  int m_supported = 0;
  // A process that never started monitoring (the uninstaller switching
  // the feature off) asks at its first request instead.
  bool m_queried = false;
};

}  // namespace agent
