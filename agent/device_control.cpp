#include "device_control.h"

#include "agent_state.h"
#include "config_file.h"
#include "debug_log.h"
#include "hubrix.h"
#include "mode_state.h"
#include "mode_table.h"
#include "power_source.h"

namespace agent {
namespace {

constexpr DWORD kWaitSliceMs = 100;
constexpr int kDeviceOn = 1;
constexpr int kDeviceOff = 0;
constexpr int kSetStatusFlags = 1;

// The library can switch the device itself; otherwise the firmware does.
bool LibrarySwitches(unsigned long id) {
  int kind = 1;
  return ::GetCaps(id, &kind) != 0;
}

bool IsOn(unsigned long id) {
  int on = 0;
  ::GetStatus(id, &on);
  return on != 0;
}

void SwitchOn(unsigned long id) {
  if (LibrarySwitches(id)) {
    if (IsOn(id)) {
      kd::kAgentLog(L"Already Enabled", static_cast<int>(id));
      return;
    }
    kd::kAgentLog(L"SetStatus Enable", static_cast<int>(id));
  } else {
    kd::kAgentLog(L"BIOS enable", static_cast<int>(id));
  }
  ::SetStatus(id, kDeviceOn, kSetStatusFlags);
}

void SwitchOff(unsigned long id) {
  if (LibrarySwitches(id)) {
    if (!IsOn(id)) {
      kd::kAgentLog(L"Already disabled");
      return;
    }
    kd::kAgentLog(L"SetStatus Disable", static_cast<int>(id));
  } else {
    kd::kAgentLog(L"BIOS disable", static_cast<int>(id));
  }
  ::SetStatus(id, kDeviceOff, kSetStatusFlags);
}

DWORD WINAPI DeviceControlThread(void*) {
  RunDeviceControl(Agent().hubrixWake.get(), Agent().hubrixEnd.get());
  return 0;
}

}  // namespace

void DevicePass(HANDLE wake) {
  kd::kAgentLog(L"HubrixThread Set Device Status");
  const bool ac = OnMains();
  const wchar_t* section = kd::modes::SectionName(CurrentMode());
  if (section == nullptr) return;
  for (int id = 0; id < kd::config::kDeviceCount; ++id) {
    if (::WaitForSingleObject(wake, 0) == WAIT_OBJECT_0) {
      kd::kAgentLog(L"HubrixThread Scheme set again");
      return;
    }
    const int wanted = kd::config::ReadInt(section, kd::config::DeviceKey(ac, id).c_str(), kd::config::kDeviceDefault);
    if (wanted != 0) {
      SwitchOn(static_cast<unsigned long>(id));
    } else {
      SwitchOff(static_cast<unsigned long>(id));
    }
  }
}

void RunDeviceControl(HANDLE wake, HANDLE end) {
  kd::kAgentLog(L"HubrixThread Start");
  const HANDLE events[] = {wake, end};
  for (;;) {
    const DWORD which = ::WaitForMultipleObjects(2, events, FALSE, kWaitSliceMs);
    if (which == WAIT_OBJECT_0 + 1) {
      kd::kAgentLog(L"HubrixThread End");
      return;
    }
    if (which == WAIT_OBJECT_0) {
      ::ResetEvent(wake);
      DevicePass(wake);
    } else if (which == WAIT_FAILED) {
      // Without its events the thread could never be ended or woken.
      return;
    }
  }
}

void StartDeviceControlThread() {
  AgentState& a = Agent();
  if (!a.hubrixWake || !a.hubrixEnd) return;
  kd::UniqueHandle thread(::CreateThread(nullptr, 0, DeviceControlThread, nullptr, 0, nullptr));
}

void EnableAllDevices() {
  for (int id = 0; id < kd::config::kDeviceCount; ++id) {
    if (LibrarySwitches(static_cast<unsigned long>(id))) {
      ::SetStatus(static_cast<unsigned long>(id), kDeviceOn, kSetStatusFlags);
    }
  }
}

}  // namespace agent
