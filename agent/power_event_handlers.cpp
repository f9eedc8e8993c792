#include "power_event_handlers.h"

#include <powrprof.h>

#include <atomic>
#include <cstddef>

#include "active_scheme.h"
#include "agent_lifecycle.h"
#include "agent_overclock.h"
#include "agent_state.h"
#include "balloon.h"
#include "command_protocol.h"
#include "debug_log.h"
#include "delayed_apply.h"
#include "mode_application.h"
#include "mode_state.h"
#include "mode_table.h"
#include "object_names.h"
#include "power_guids.h"
#include "power_source.h"
#include "processor_levels.h"
#include "readable_memory.h"
#include "registry_values.h"
#include "resume_preparation.h"
#include "settings_window.h"
#include "sleep_policy.h"
#include "power_settings/custom_settings.h"
#include "unique_handle.h"

namespace agent {
namespace {

constexpr DWORD kAfterApplyMs = 500;
constexpr DWORD kAfterResumeMs = 100;
constexpr DWORD kPowerSourceMains = 0;
constexpr DWORD kPowerSourceBattery = 1;
constexpr int kS1DynamicType = 4;
constexpr DWORD kPowerSourceUnknown = 0xFFFFFFFF;

std::atomic<DWORD> g_knownPowerSource{kPowerSourceUnknown};

// Before a sleep: a foreign scheme active means no suite mode is.
void OnQuerySuspend() {
  if (ActiveSuiteMode() == kd::modes::kModeNone) SetCurrentMode(kd::modes::kModeNone);
}

void OnResume() {
  const AgentState& a = Agent();
  // The settings program holds the mutex while it suspends the machine
  // itself; it then does the resume work.
  kd::UniqueHandle mutex(::CreateMutexW(nullptr, TRUE, kd::names::kSuspendMutex));
  if (!mutex) return;
  if (::GetLastError() == ERROR_ALREADY_EXISTS || CurrentMode() == kd::modes::kModeNone) return;
  kd::kAgentLog(L"resume");
  RefreshStepState();
  ReapplyAfterResume(CurrentMode());
  ::Sleep(kAfterResumeMs);
  NotifySettingsWindow(kd::protocol::kNoticeRefresh);
  RestorePasswordOnWakeup();
  if (kd::reg::ReadDword(kd::reg::kInformBiosWhenResumed).value_or(0) != 0) {
    DelayOverclock().InformBIOSWhenResume();
    kd::reg::DeleteValue(kd::reg::kInformBiosWhenResumed);
  }
  if (a.ocType == kS1DynamicType || a.dcType == kS1DynamicType) RestoreS3SleepPolicy();
}

bool ReadDwordData(const POWERBROADCAST_SETTING& setting, DWORD* value) {
  if (setting.DataLength != sizeof(DWORD)) return false;
  *value = *reinterpret_cast<const DWORD*>(setting.Data);
  return true;
}

void OnPowerSourceChanged(DWORD source) {
  if (g_knownPowerSource.exchange(source) == source) return;
  if (source == kPowerSourceBattery) RefreshProcessorLevelCounts();
  if (IsBatterySavingDesktopBusy() || (source != kPowerSourceMains && source != kPowerSourceBattery)) return;
  if (ActiveSuiteMode() == kd::modes::kModeNone) return;
  // The scheme is already active; the mode's values for the new source are
  // applied at once.
  ApplyMode(CurrentMode(), ApplyCaller::kSchemeAlreadyActive, StepRequest::kExplicit);
  ::Sleep(kAfterApplyMs);
  NotifySettingsWindow(kd::protocol::kNoticeRefresh);
}

// The active scheme changed (the battery meter, another program or the
// suite itself): the agent follows it.
void OnModeDetection() {
  kd::kAgentLog(L"mode detection");
  ModeState& modes = Modes();
  std::optional<GUID> active = ReadActiveScheme();
  int detected = modes.current;
  if (active) {
    detected = kd::modes::ModeFromScheme(*active);
    // Windows reports the agent's own activations too, and later than they
    // happen: one that arrives after a newer mode was chosen (a key, HDMI)
    // and while that mode waits for its application must not undo the
    // choice.
    if (detected != kd::modes::kModeNone && detected == modes.lastApplied && IsDelayedApplyPending()) return;
    if (detected == kd::modes::kModeNone) {
      modes.hdmiOverride = false;
      modes.lastApplied = kd::modes::kModeNone;
      modes.rememberedWindowsScheme = kd::modes::RememberedFromWindowsScheme(*active);
    } else {
      kd::kAgentLog((L"p" + std::to_wstring(detected)).c_str());
      if (detected != kd::modes::kModeHighPerformance) modes.hdmiOverride = false;
    }
    modes.current = detected;
  }
  if (detected == kd::modes::kModeNone || detected == modes.lastApplied) return;
  modes.hdmiOverride = false;
  ApplyMode(detected, ApplyCaller::kSchemeAlreadyActive, StepRequest::kExplicit);
  NotifySettingsWindow(static_cast<WORD>(kd::protocol::kNoticeExternalMode1 + modes.current - 1));
}

void OnPowerSettingChange(const POWERBROADCAST_SETTING* setting) {
  if (setting == nullptr) return;
  const CustomSettingOutcome outcome = OfferToCustomSettings(*setting);
  if (outcome.batterySavingDesktopOn || outcome.sidebarHidden) {
    ShowBalloon(outcome.batterySavingDesktopOn, outcome.sidebarHidden);
  }
  DWORD value = 0;
  if (setting->PowerSetting == kd::power::kNotifyDisplayBrightness) {
    NotifySettingsWindow(kd::protocol::kNoticeBrightness);
  } else if (setting->PowerSetting == kd::power::kNotifyPowerSource) {
    if (ReadDwordData(*setting, &value)) OnPowerSourceChanged(value);
  } else if (setting->PowerSetting == kd::power::kNotifyBatteryPercentage) {
    if (setting->DataLength == sizeof(DWORD)) NotifySettingsWindow(kd::protocol::kNoticeRefresh);
  } else if (setting->PowerSetting == kd::power::kSettingModeDetection) {
    OnModeDetection();
  }
}

// Windows hands over a record in this process; the same message sent by
// another program carries an address of its own, or any number. A record
// that cannot be read whole is not looked at.
const POWERBROADCAST_SETTING* ReadableSettingRecord(LPARAM data) {
  const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
  constexpr size_t kHeaderSize = offsetof(POWERBROADCAST_SETTING, Data);
  if (setting == nullptr) return nullptr;
  if (!IsReadableMemory(setting, kHeaderSize) || !IsReadableMemory(setting, kHeaderSize + setting->DataLength)) {
    kd::kAgentLog(L"power setting record unreadable");
    return nullptr;
  }
  return setting;
}

}  // namespace

LRESULT HandlePowerBroadcast(WPARAM event, LPARAM data) {
  switch (event) {
    case PBT_APMQUERYSUSPEND:
      OnQuerySuspend();
      return TRUE;
    case PBT_APMSUSPEND:
      ResetOverclockSetting();
      break;
    case PBT_APMRESUMEAUTOMATIC:
      OnResume();
      break;
    case PBT_POWERSETTINGCHANGE:
      OnPowerSettingChange(ReadableSettingRecord(data));
      break;
    default:
      break;
  }
  return TRUE;
}

void RememberPowerSource() { g_knownPowerSource = OnMains() ? kPowerSourceMains : kPowerSourceBattery; }

void OnEndSession(bool ending) {
  // A session end that another program called off leaves the agent running.
  if (!ending) return;
  ResetOverclockSetting();
  Shutdown(ShutdownPath::kNormal);
}

}  // namespace agent
