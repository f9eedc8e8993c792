#include "machine_state.h"

#include "unique_handle.h"

namespace sim {
namespace {

DWORD ReadValue(HKEY key, const wchar_t* name, DWORD fallback) {
  DWORD data = 0;
  DWORD size = sizeof(data);
  DWORD type = 0;
  if (key && ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) == ERROR_SUCCESS &&
      type == REG_DWORD) {
    return data;
  }
  return fallback;
}

bool WriteValue(HKEY key, const wchar_t* name, DWORD data) {
  return ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data)) ==
         ERROR_SUCCESS;
}

}  // namespace

PowerSource ReadPowerSource() {
  PowerSource source;
  kd::UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMachineKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
    return source;
  }
  source.onMains = ReadValue(key.get(), L"AcLineStatus", 1) != 0;
  source.batteryPresent = ReadValue(key.get(), L"BatteryPresent", 1) != 0;
  DWORD percent = ReadValue(key.get(), L"BatteryPercent", 100);
  source.batteryPercent = percent > 100 ? 100 : percent;
  return source;
}

bool WritePowerSource(const PowerSource& source) {
  kd::UniqueHkey key;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMachineKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return WriteValue(key.get(), L"AcLineStatus", source.onMains ? 1 : 0) &&
         WriteValue(key.get(), L"BatteryPresent", source.batteryPresent ? 1 : 0) &&
         WriteValue(key.get(), L"BatteryPercent", source.batteryPercent);
}

}  // namespace sim
