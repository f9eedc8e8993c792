// The device list on screen: the supported devices by name with their id
// as item value, ticked = selected.
#pragma once

#include <windows.h>

#include <vector>

#include "device_list.h"

namespace quillon {

void FillDeviceList(HWND list, const std::vector<DeviceEntry>& devices, HMODULE resources);
void ShowDeviceTicks(HWND list, const std::vector<bool>& ticks);
std::vector<bool> ReadDeviceTicks(HWND list);
// Enable All / Disable All.
void TickAllDevices(HWND list, bool ticked);

}  // namespace quillon
