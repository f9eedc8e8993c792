#include "command_handlers.h"

#include "agent_state.h"
#include "command_protocol.h"
#include "config_file.h"
#include "debug_log.h"
#include "delayed_apply.h"
#include "mode_application.h"
#include "mode_notice.h"
#include "mode_state.h"
#include "mode_table.h"
#include "settings_window.h"

namespace agent {
namespace {

constexpr UINT kLightOnMs = 5000;
constexpr int kLightOn = 33;
constexpr int kLightOff = 32;
constexpr int kFanStop = 0x10000;
constexpr int kPstcBeforeFanStop = 1;
constexpr DWORD kAfterApplyMs = 500;

// The mode after the given one in the mode key's cycle 2, 3, 4, 1.
int NextMode(int mode) {
  switch (mode) {
    case kd::modes::kModeEntertainment: return kd::modes::kModeQuietOffice;
    case kd::modes::kModeQuietOffice: return kd::modes::kModeBatterySaving;
    case kd::modes::kModeBatterySaving: return kd::modes::kModeHighPerformance;
    default: return kd::modes::kModeEntertainment;
  }
}

// "OCBYHKEY": a mode change by key or from the settings program ends the
// boost and forgets the stored overclock steps.
void ResetBoostIfConfigured() {
  if (!Agent().hotKeyResetsOverclock) return;
  Modes().boostFlag = false;
  const wchar_t* section = kd::modes::SectionName(kd::modes::kModeHighPerformance);
  kd::config::WriteString(section, kd::config::kKeyDcOverclock, L"0");
  kd::config::WriteString(section, kd::config::kKeyAcOverclock, L"0");
}

void SetModeLight(int code, const wchar_t* failure) {
  int result = 0;
  Agent().firmware.Call(kMethodModeLight, code, &result);
  if (result == 0) kd::kAgentLog(failure);
}

void OnModeHotKey(HWND window) {
  ModeState& modes = Modes();
  kd::kAgentLog(L"MYWM_KEY_NOTIFY 1");
  modes.hdmiOverride = false;
  RestartTimer(window, kLightTimer, kLightOnMs);
  kd::kAgentLog(L"MYWM_KEY_NOTIFY 2");
  SetModeLight(kLightOn, L"Turn on Q5N LED failed");
  kd::kAgentLog(L"MYWM_KEY_NOTIFY 3");
  modes.requested = NextMode(modes.requested);
  kd::kAgentLog(L"MYWM_KEY_NOTIFY 4");
  ResetBoostIfConfigured();
  kd::kAgentLog(L"MYWM_KEY_NOTIFY 5");
  if (FindSettingsWindow()) {
    // The settings window makes the switch itself.
    NotifySettingsWindow(kd::protocol::kNoticeModeHotKey);
  } else if (!IsDelayedApplyInProgress()) {
    modes.current = NextMode(modes.current);
    ShowModeNotice(modes.current);
    CancelDelayedApply();
    StartDelayedApply(ApplyTiming::kWait);
  }
  kd::kAgentLog(L"MYWM_KEY_NOTIFY 99");
}

void StopFan() {
  AgentState& a = Agent();
  int result = 0;
  if (a.pstcSupported) {
    kd::kAgentLog(L"PSTC (from UI)", kPstcBeforeFanStop);
    a.firmware.Call(kMethodProcessorLimit, kPstcBeforeFanStop, &result);
  }
  result = 0;
  a.firmware.Call(kMethodFan, kFanStop, &result);
  if (result != kFanStop) ::MessageBoxW(nullptr, L"Fan stop error", L"", MB_OK);
}

void OnSettingsRequest(WORD mode, LPARAM lParam) {
  kd::kAgentLog(L"from UI");
  if (lParam == 0 && mode > kd::modes::kModeBatterySaving) {
    // No mode of the table: refused before it ends an HDMI override or
    // forgets the stored overclock steps.
    kd::kAgentLog(L"no such mode", mode);
    return;
  }
  Modes().hdmiOverride = false;
  ResetBoostIfConfigured();
  if (lParam == 0) {
    kd::kAgentLog(L"UI");
    ApplyMode(mode, ApplyCaller::kSettingsProgram, StepRequest::kExplicit);
    ::Sleep(kAfterApplyMs);
  } else if (lParam == kd::protocol::kFanStopParam) {
    StopFan();
  }
}

}  // namespace

bool HandleCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  const kd::protocol::Command command = kd::protocol::DecodeCommandParam(wParam);
  switch (command.id) {
    case kd::protocol::kCmdModeHotKey:
      OnModeHotKey(window);
      return true;
    case kd::protocol::kCmdBrightnessRefresh:
      if (CurrentMode() != kd::modes::kModeNone) NotifySettingsWindow(kd::protocol::kNoticeBrightness);
      return true;
    case kd::protocol::kCmdApplyMode:
      OnSettingsRequest(command.code, lParam);
      return true;
    default:
      return false;
  }
}

void OnLightTimer(HWND window) {
  ::KillTimer(window, kLightTimer);
  SetModeLight(kLightOff, L"Turn off Q5N LED failed");
}

}  // namespace agent
