// EnumDisplayDevicesW: the simulated notebook's one graphics adapter and the
// panel on it, named as the machine profile says. Wine's null driver
// reports its own "Wine Adapter" whatever the machine is.
#include <windows.h>

#include <string>

#include "display_modes.h"
#include "display_names.h"
#include "journal.h"

namespace {

constexpr wchar_t kAdapterId[] = L"PCI\\VEN_8086&DEV_0046&SUBSYS_00000000&REV_02";
constexpr wchar_t kAdapterKey[] =
    L"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\{5C4D3F2E-8A1B-4C6D-9E0F-1A2B3C4D5E6F}\\0000";
constexpr wchar_t kMonitorId[] = L"MONITOR\\Default_Monitor\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0000";
constexpr wchar_t kMonitorInterface[] =
    L"\\\\?\\DISPLAY#Default_Monitor#4&1a2b3c4d&0&UID0#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
constexpr wchar_t kMonitorKey[] =
    L"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Class\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0000";

struct Device {
  std::wstring name;
  std::wstring description;
  DWORD flags;
  std::wstring id;
  std::wstring key;
};

void Fill(const Device& d, PDISPLAY_DEVICEW out) {
  const DWORD cb = out->cb;
  ::lstrcpynW(out->DeviceName, d.name.c_str(), ARRAYSIZE(out->DeviceName));
  ::lstrcpynW(out->DeviceString, d.description.c_str(), ARRAYSIZE(out->DeviceString));
  out->StateFlags = d.flags;
  // Callers of the first version of the structure have no room for the rest.
  if (cb >= sizeof(DISPLAY_DEVICEW)) {
    ::lstrcpynW(out->DeviceID, d.id.c_str(), ARRAYSIZE(out->DeviceID));
    ::lstrcpynW(out->DeviceKey, d.key.c_str(), ARRAYSIZE(out->DeviceKey));
  }
}

// The device at index under parent (null: the adapters), if there is one.
bool Lookup(LPCWSTR parent, DWORD index, DWORD flags, Device* d) {
  if (index != 0) return false;
  if (parent == nullptr) {
    *d = Device{sim::platform::kAdapterDeviceName, sim::ReadDisplayAdapterName(),
                DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE | DISPLAY_DEVICE_MODESPRUNED,
                kAdapterId, kAdapterKey};
    return true;
  }
  if (!sim::platform::IsAdapterName(parent)) return false;
  *d = Device{sim::platform::kMonitorDeviceName, sim::ReadMonitorName(), DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED,
              (flags & EDD_GET_DEVICE_INTERFACE_NAME) ? kMonitorInterface : kMonitorId, kMonitorKey};
  return true;
}

}  // namespace

extern "C" BOOL WINAPI Sim_EnumDisplayDevicesW(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW info, DWORD flags) {
  Device d;
  const bool found = info != nullptr && info->cb >= FIELD_OFFSET(DISPLAY_DEVICEW, DeviceID) &&
                     Lookup(device, index, flags, &d);
  if (found) Fill(d, info);
  sim::journal::Append(L"display", L"EnumDisplayDevicesW",
                       sim::journal::Details()
                           .Add(L"device", device ? device : L"")
                           .Add(L"index", index)
                           .Add(L"result", found ? 1 : 0)
                           .Add(L"name", found ? d.name : std::wstring()));
  return found ? TRUE : FALSE;
}
