#include "devices.h"

#include "machine_profile.h"
#include "unique_handle.h"

namespace hubrix {
namespace {

constexpr wchar_t kSection[] = L"Devices";
// The agent's device thread and the settings program switch devices from
// different processes; the state mask is read, changed and written whole.
constexpr wchar_t kStateMutex[] = L"VirtualNotebook Hubrix devices";

bool Bit(const wchar_t* mask, unsigned long id) { return (sim::ReadMachineDword(kSection, mask, 0) >> id) & 1u; }

}  // namespace

bool ReadDevice(unsigned long id, Device* device) {
  if (id >= kDeviceCount) return false;
  device->present = Bit(L"Present", id);
  device->firmwareSwitched = Bit(L"FirmwareSwitched", id);
  device->noCaps = Bit(L"NoCaps", id);
  device->on = Bit(L"On", id);
  device->stuck = Bit(L"Stuck", id);
  return true;
}

bool WriteDeviceOn(unsigned long id, bool on) {
  if (id >= kDeviceCount) return false;
  kd::UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, kStateMutex));
  if (!mutex) return false;
  const DWORD wait = ::WaitForSingleObject(mutex.get(), 5000);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return false;
  DWORD mask = sim::ReadMachineDword(kSection, L"On", 0);
  mask = on ? (mask | (1u << id)) : (mask & ~(1u << id));
  const bool ok = sim::WriteMachineDword(kSection, L"On", mask);
  ::ReleaseMutex(mutex.get());
  return ok;
}

DWORD SwitchDelayMs() { return sim::ReadMachineDword(kSection, L"SwitchDelayMs", 0); }

}  // namespace hubrix
