// The agent's mode state, shared as plain values by the window thread, the
// delayed-apply thread and the device-control thread. They synchronise only
// through the mode-switch lock around an application.
#pragma once

#include <atomic>

namespace agent {

struct ModeState {
  std::atomic<int> current{0};      // the mode the agent considers active
  std::atomic<int> requested{0};    // the mode last asked for; the mode key cycles from it
  std::atomic<int> lastApplied{0};  // the mode of the last (re-)application
  // The Windows scheme to return to when mode 0 is applied: 1 High
  // performance, 2 Power saver, anything else Balanced.
  std::atomic<int> rememberedWindowsScheme{0};
  std::atomic<bool> firstApplication{true};
  // Mode 1 was entered by the boost key; the notice then says so.
  std::atomic<bool> boostFlag{false};
  // Mode 1 was entered because an HDMI display was plugged in.
  std::atomic<bool> hdmiOverride{false};
  // The mode to return to after the boost (overclock type 5) or after the
  // HDMI override.
  std::atomic<int> rememberedMode{0};
  // For the step types 1, 3, 4 (Zenthra) and the Quovi downclock types:
  // 1 on, 2 off.
  std::atomic<int> boostState{2};
  std::atomic<int> quoviState{2};
  // For overclock type 2: 0 not yet known, 1 on, 2 off.
  std::atomic<int> boostToggle{0};
};

ModeState& Modes();

int CurrentMode();
void SetCurrentMode(int mode);

}  // namespace agent
