// Hubrix.dll's three exports over the notebook's devices. Every call is
// journalled (component "hubrix"); a switch that changes a device is also
// journalled as the device's effect (component "device").
#include "hubrix.h"

#include "devices.h"
#include "journal.h"

namespace {

sim::journal::Details Call(unsigned long id) {
  sim::journal::Details details;
  details.Add(L"id", static_cast<long long>(id));
  return details;
}

}  // namespace

extern "C" int GetCaps(unsigned long deviceId, int* kind) {
  hubrix::Device device;
  const bool known = hubrix::ReadDevice(deviceId, &device) && device.present;
  // A device the firmware alone switches has no capabilities to report.
  const bool answers = known && !device.noCaps;
  if (answers && kind) *kind = device.firmwareSwitched ? 0 : 1;
  const int result = answers && kind ? 1 : 0;
  const wchar_t* kindName = !result ? L"-" : device.firmwareSwitched ? L"firmware" : L"software";
  sim::journal::Details details = Call(deviceId).Add(L"result", result).Add(L"kind", kindName);
  if (known && device.noCaps) details.Add(L"present", 1);
  sim::journal::Append(L"hubrix", L"GetCaps", details);
  return result;
}

extern "C" int GetStatus(unsigned long deviceId, int* on) {
  hubrix::Device device;
  const bool known = hubrix::ReadDevice(deviceId, &device) && device.present;
  if (on) *on = known && device.on ? 1 : 0;
  const int result = known && on ? 1 : 0;
  sim::journal::Append(L"hubrix", L"GetStatus",
                       Call(deviceId).Add(L"result", result).Add(L"on", result && device.on ? 1 : 0));
  return result;
}

extern "C" int SetStatus(unsigned long deviceId, int on, int flags) {
  // A library stuck in its driver answers late or, in effect, never.
  const DWORD hang = hubrix::SwitchDelayMs();
  if (hang != 0) ::Sleep(hang);
  hubrix::Device device;
  const bool wanted = on != 0;
  sim::journal::Details details = Call(deviceId);
  details.Add(L"on", on).Add(L"flags", flags);
  const wchar_t* outcome = L"switched";
  int result = 1;
  if (!hubrix::ReadDevice(deviceId, &device) || !device.present) {
    outcome = L"no-device";
    result = 0;
  } else if (device.stuck) {
    outcome = L"stuck";
    result = 0;
  } else if (device.on == wanted) {
    outcome = L"unchanged";
  } else if (!hubrix::WriteDeviceOn(deviceId, wanted)) {
    outcome = L"write-failed";
    result = 0;
  }
  sim::journal::Append(L"hubrix", L"SetStatus", details.Add(L"result", result).Add(L"outcome", outcome));
  if (result && device.on != wanted) {
    sim::journal::Append(L"device", wanted ? L"on" : L"off",
                         Call(deviceId).Add(L"via", device.firmwareSwitched || device.noCaps ? L"firmware"
                                                                                             : L"software"));
  }
  return result;
}
