// The device list: the devices Hubrix can switch, in id order with their
// names, ticked from the mode's "ACDevice%d" / "DCDevice%d" keys, and saved
// back for the listed devices only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace quillon {

struct DeviceEntry {
  int id;       // Hubrix device id, the entry's item value
  UINT textId;  // its name
};

// Asks Hubrix GetCaps for ids 0 to 11 and logs each supported device.
std::vector<DeviceEntry> SupportedDevices();

// Ticks of the entries for a mode's page: absent keys (default 99) tick.
std::vector<bool> LoadDeviceTicks(const std::wstring& configPath, int mode, bool ac,
                                  const std::vector<DeviceEntry>& devices);

// Writes "1" or "0" for each listed device that has a tick, in list order.
void SaveDeviceTicks(const std::wstring& configPath, int mode, bool ac, const std::vector<DeviceEntry>& devices,
                     const std::vector<bool>& ticks);

}  // namespace quillon
