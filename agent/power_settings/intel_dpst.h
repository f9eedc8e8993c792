// Switches Intel's display power saving (DPST) as the active scheme says,
// through the maker's Glimwick.exe beside the agent.
#pragma once

#include "my_power_setting.h"

namespace agent {

class CPowerSettingIntelDPST : public CMyPowerSetting {
 public:
  // Non-zero switches DPST on, 0 off; every notification runs the switch,
  // changed value or not. Glimwick runs in the user's desktop through a
  // one-shot scheduled task, waited for up to about 10 s. Returns 1 when
  // the task was registered.
  int OnPowerSettingChanged(DWORD value) override;
};

}  // namespace agent
