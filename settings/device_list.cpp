/*
 * Builds the device list data. It asks Hubrix which device ids it supports, then reads and writes
 * one tick per listed device under the mode's config section. A device's config key depends on its
 * id and on AC or DC.
 */
#include "device_list.h"

#include "config_file.h"
#include "debug_log.h"
#include "hubrix.h"
#include "mode_table.h"
#include "string_ids.h"

namespace quillon {

std::vector<DeviceEntry> SupportedDevices() {
  kd::kSettingsLog(L"GetCaps");
  std::vector<DeviceEntry> devices;
  for (int id = 0; id < kd::config::kDeviceCount; ++id) {
    int kind = 0;
    // GetCaps returning zero means the id is not supported, so it gets no entry.
    if (::GetCaps(static_cast<unsigned long>(id), &kind) == 0) continue;
    kd::kSettingsLog(kind != 0 ? L"DeviceSupport software" : L"DeviceSupport BIOS", id);
    // Name string ids run in device-id order from IDS_DEVICE_FIRST; id 3, for example, gets
    // IDS_DEVICE_FIRST + 3.
    devices.push_back({id, static_cast<UINT>(IDS_DEVICE_FIRST + id)});
  }
  return devices;
}

std::vector<bool> LoadDeviceTicks(const std::wstring& configPath, int mode, bool ac,
                                  const std::vector<DeviceEntry>& devices) {
  std::vector<bool> ticks;
  const wchar_t* section = kd::modes::SectionName(mode);
  for (const DeviceEntry& device : devices) {
    // A mode with no section gives every device no tick. A missing key reads as kDeviceDefault,
    // and any non-zero value ticks.
    ticks.push_back(section != nullptr && kd::config::ReadIntFrom(configPath, section,
                                                                  kd::config::DeviceKey(ac, device.id).c_str(),
                                                                  kd::config::kDeviceDefault) != 0);
  }
  return ticks;
}

void SaveDeviceTicks(const std::wstring& configPath, int mode, bool ac, const std::vector<DeviceEntry>& devices,
                     const std::vector<bool>& ticks) {
  const wchar_t* section = kd::modes::SectionName(mode);
  if (section == nullptr) return;
  // Stops at the shorter of the two vectors, so surplus ticks or devices are ignored.
  for (size_t i = 0; i < devices.size() && i < ticks.size(); ++i) {
    kd::config::WriteStringTo(configPath, section, kd::config::DeviceKey(ac, devices[i].id).c_str(),
                              ticks[i] ? L"1" : L"0");
  }
}

}  // namespace quillon
