/*
 * Shows the device list in a multi-selection list box, where a selected item is a ticked device.
 * Filling comes first, then ticks are applied or read back by list index; the item data keeps each
 * device's id.
 */
#include "device_view.h"

#include "resource_text.h"

namespace quillon {

void FillDeviceList(HWND list, const std::vector<DeviceEntry>& devices, HMODULE resources) {
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const DeviceEntry& device : devices) {
    const std::wstring name = LoadResourceText(resources, device.textId);
    const LRESULT index = ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // A negative result (LB_ERR or LB_ERRSPACE) means the string was not added, so no item data is
    // set.
    if (index >= 0) ::SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), device.id);
  }
}

void ShowDeviceTicks(HWND list, const std::vector<bool>& ticks) {
  for (size_t i = 0; i < ticks.size(); ++i) {
    ::SendMessageW(list, LB_SETSEL, ticks[i] ? TRUE : FALSE, static_cast<LPARAM>(i));
  }
  // Ticking scrolls to the last entry ticked; the list starts at its top.
  ::SendMessageW(list, LB_SETTOPINDEX, 0, 0);
  ::InvalidateRect(list, nullptr, FALSE);
}

std::vector<bool> ReadDeviceTicks(HWND list) {
  std::vector<bool> ticks;
  const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // LB_GETSEL returns a positive value for a selected item; an error counts as unticked.
    ticks.push_back(::SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0);
  }
  return ticks;
}

void TickAllDevices(HWND list, bool ticked) {
  // -1 stands for every entry.
  ::SendMessageW(list, LB_SETSEL, ticked ? TRUE : FALSE, -1);
  ::InvalidateRect(list, nullptr, FALSE);
}

}  // namespace quillon
