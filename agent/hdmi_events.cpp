#include "hdmi_events.h"

#include "debug_log.h"
#include "mode_change_delivery.h"
#include "mode_state.h"
#include "mode_table.h"

namespace agent {

void OnHdmiPlugged() {
  kd::kAgentLog(L"HDMI plugged in message");
  ModeState& modes = Modes();
  if (modes.hdmiOverride || modes.lastApplied == kd::modes::kModeHighPerformance) return;
  modes.hdmiOverride = true;
  modes.rememberedMode = modes.lastApplied.load();
  modes.requested = kd::modes::kModeHighPerformance;
  modes.current = kd::modes::kModeHighPerformance;
  DeliverEnteringHighPerformance();
}

void OnHdmiUnplugged() {
  kd::kAgentLog(L"HDMI unplugged message");
  ModeState& modes = Modes();
  if (!modes.hdmiOverride) return;
  modes.hdmiOverride = false;
  modes.current = modes.rememberedMode.load();
  modes.requested = modes.rememberedMode.load();
  DeliverReturnToRememberedMode();
}

}  // namespace agent
