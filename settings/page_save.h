// Save: what the dialog shows for one mode's page goes into the mode's
// scheme and its section of the configuration file, in a fixed order. The
// dialog then logs "SaveButton", applies the Windows 7 brightness and asks
// the agent to apply the mode.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device_list.h"
#include "setting_rows.h"

namespace quillon {

struct PageSave {
  PageValues rows;                 // ValuesToSave: its mode and page are the ones written
  std::optional<int> stepValue;    // StepValueToSave
  std::vector<DeviceEntry> devices;
  std::vector<bool> ticks;
  bool windows7 = false;
};

// Processor control, step list, custom settings, the active scheme
// re-applied, time-outs, brightness, processor states, devices, buttons.
// Returns the saved step value for the picture rule; none when the step
// list was not saved.
std::optional<int> SavePage(const std::wstring& configPath, const PageSave& save);

}  // namespace quillon
