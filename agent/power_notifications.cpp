#include "power_notifications.h"

#include "agent_state.h"
#include "power_event_handlers.h"
#include "power_guids.h"

namespace agent {
namespace {

HPOWERNOTIFY Register(const GUID& setting) {
  return ::RegisterPowerSettingNotification(Agent().window, &setting, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void Unregister(HPOWERNOTIFY& handle) {
  if (handle) ::UnregisterPowerSettingNotification(handle);
  handle = nullptr;
}

}  // namespace

void RegisterPowerNotifications() {
  AgentState& a = Agent();
  RememberPowerSource();
  a.powerSourceNotify = Register(kd::power::kNotifyPowerSource);
  a.personalityNotify = Register(kd::power::kNotifySchemePersonality);
  a.batteryNotify = Register(kd::power::kNotifyBatteryPercentage);
  a.brightnessNotify = Register(kd::power::kNotifyDisplayBrightness);
}

void UnregisterPowerNotifications() {
  AgentState& a = Agent();
  Unregister(a.powerSourceNotify);
  Unregister(a.personalityNotify);
  Unregister(a.brightnessNotify);
  // Windows drops a dead process's registrations anyway; the battery one is
  // released too so nothing outlives the agent.
  Unregister(a.batteryNotify);
}

}  // namespace agent
