#include "mode_application.h"

#include <windows.h>

#include <powrprof.h>
#include <shellapi.h>

#include <cwchar>
#include <atomic>
#include <string>

#include "agent_overclock.h"
#include "agent_state.h"
#include "agent_window.h"
#include "config_file.h"
#include "debug_log.h"
#include "mode_state.h"
#include "mode_table.h"
#include "power_source.h"
#include "processor_levels.h"
#include "registry_values.h"
#include "scheme_provisioning.h"

namespace agent {
namespace {

constexpr int kLockAttempts = 51;
constexpr DWORD kLockSliceMs = 100;
constexpr int kBatterySaverFirmwareAnswer = 50;  // "ASOB": the battery asks for the lowest level
constexpr int kLowestLevelIndex = 3;
constexpr unsigned kMaxLevelIndex = 3;
constexpr unsigned kMaxStoredStep = 2;

// The named lock is a manual-reset event: seeing it signalled and resetting
// it are two calls. This process's threads make those two calls one thread
// at a time, so two of them never both believe they hold the lock; the flag
// is held only between those two calls.
std::atomic<bool> g_takingLock{false};

enum class Lock { kHeld, kNotHeld, kExiting };

bool TryTake(HANDLE lock) {
  if (g_takingLock.exchange(true)) return false;
  const bool taken = ::WaitForSingleObject(lock, 0) == WAIT_OBJECT_0 && ::ResetEvent(lock);
  g_takingLock = false;
  return taken;
}

Lock TakeModeSwitchLock() {
  const AgentState& a = Agent();
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    if (::WaitForSingleObject(a.exitEvent.get(), kLockSliceMs) == WAIT_OBJECT_0) return Lock::kExiting;
    if (::WaitForSingleObject(a.modeSwitchEvent.get(), kLockSliceMs) == WAIT_OBJECT_0 &&
        TryTake(a.modeSwitchEvent.get())) {
      return Lock::kHeld;
    }
  }
  return Lock::kNotHeld;
}

void RemoveBalloonIcon() {
  NOTIFYICONDATAW icon = {};
  icon.cbSize = sizeof(icon);
  icon.hWnd = Agent().window;
  icon.uID = kBalloonIconId;
  ::Shell_NotifyIconW(NIM_DELETE, &icon);
}

void SendFirmwareMode(const kd::modes::ModeInfo& mode) {
  int ignored = 0;
  Agent().firmware.Call(kMethodSetMode, mode.firmwareCode, &ignored);
}

// The processor limit of the mode for the present power source: the level
// key the mode's index names, or the lowest level when the battery asks for
// it. Nothing for mode 0, an index outside 0 to 3, a level of 0 or a level
// this firmware does not have.
void SendProcessorLimit(int mode, const wchar_t* section, const wchar_t* resumeLog) {
  AgentState& a = Agent();
  using namespace kd::config;
  const bool ac = OnMains();
  int index = ReadInt(section, ac ? kKeyAcCpu : kKeyDcCpu, -1);
  if (!ac) {
    int answer = 0;
    if (a.firmware.Call(kMethodBatteryState, &answer) && answer == kBatterySaverFirmwareAnswer) {
      index = kLowestLevelIndex;
    }
  }
  if (mode == kd::modes::kModeNone || static_cast<unsigned>(index) > kMaxLevelIndex) return;
  const int limit = ReadInt(section, CpuLevelKey(ac, index).c_str(), 0);
  if (limit == 0 || !a.pstcSupported) return;
  if (!IsSendableLevel(limit, StoredLevelCount(ac))) {
    kd::kAgentLog(L"PSTC level out of range", limit);
    return;
  }
  if (resumeLog) kd::kAgentLog(resumeLog, limit);
  int result = 0;
  if (a.firmware.Call(kMethodProcessorLimit, limit, &result) && result != 0) {
    wchar_t text[32];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"err:0x%x", static_cast<unsigned>(result));
    WriteString(kGeneralSection, kKeyPstcError, text);
  }
}

// -1 (at once, the first time only) when no boot delay is configured.
DWORD BootDelayMs() { return BootDelayToMs(kd::reg::ReadDword(kd::reg::kBootDelay)); }

int StoredStep(const wchar_t* section, const wchar_t* acKey, const wchar_t* dcKey) {
  const int step = kd::config::ReadInt(section, OnMains() ? acKey : dcKey, 0);
  return static_cast<unsigned>(step) > kMaxStoredStep ? 0 : step;
}

// The mode's stored overclock (mode 1) or downclock (modes 2 to 4) step,
// or the firmware's automatic step, at once or after the delay.
void RequestModeStep(int mode, const wchar_t* section, DWORD delay) {
  if (!kd::modes::IsSuiteMode(mode)) return;
  using namespace kd::config;
  CDelayOverclock& steps = DelayOverclock();
  if (ReadInt(kGeneralSection, kKeyAutoClock, 0) != 0) {
    steps.SetAutoStep(0, delay);
  } else if (mode == kd::modes::kModeHighPerformance) {
    steps.SetOCStep(StoredStep(section, kKeyAcOverclock, kKeyDcOverclock), delay);
  } else {
    steps.SetDCStep(StoredStep(section, kKeyAcDownclock, kKeyDcDownclock), delay);
  }
}

bool StepsAreDynamic() {
  const AgentState& a = Agent();
  return IsDynamicOverclock(a.ocType) || IsDynamicDownclock(a.dcType);
}

void WakeDeviceControl(int mode) {
  ::SetEvent(Agent().hubrixWake.get());
  Modes().lastApplied = mode;
}

bool ActivateScheme(const GUID& scheme) { return ::PowerSetActiveScheme(nullptr, &scheme) == ERROR_SUCCESS; }

}  // namespace

bool ApplyMode(int mode, ApplyCaller caller, StepRequest request) {
  if (mode < kd::modes::kModeNone || mode > kd::modes::kModeBatterySaving) {
    kd::kAgentLog(L"no such mode", mode);
    return false;
  }
  AgentState& a = Agent();
  ModeState& modes = Modes();
  if (TakeModeSwitchLock() == Lock::kExiting) return false;

  modes.requested = mode;
  const kd::modes::ModeInfo* info = kd::modes::FindMode(mode);
  const wchar_t* section = info ? info->section : L"";
  GUID target = kd::modes::WindowsSchemeFromRemembered(modes.rememberedWindowsScheme);
  if (info) {
    kd::kAgentLog((L"set active power scheme " + std::to_wstring(mode)).c_str());
    if (mode != kd::modes::kModeBatterySaving) RemoveBalloonIcon();
    target = info->scheme;
  }
  modes.current = mode;
  if (info) SendFirmwareMode(*info);

  SendProcessorLimit(mode, section, nullptr);

  DWORD delay = BootDelayMs();
  bool setStep = true;
  if (request == StepRequest::kExplicit) {
    delay = CDelayOverclock::kNoDelay;
  } else if (delay == CDelayOverclock::kNoDelayAlt && !modes.firstApplication) {
    setStep = false;
  }
  modes.firstApplication = false;
  if (setStep && !StepsAreDynamic()) RequestModeStep(mode, section, delay);

  WakeDeviceControl(mode);

  bool activated = true;
  if (caller != ApplyCaller::kSchemeAlreadyActive) {
    activated = ActivateScheme(target);
    if (!activated && info) {
      // The scheme has gone (removed by the user or another program): make
      // it again as provisioning did.
      RecreateModeScheme(mode);
      WriteModeValuesIntoScheme(mode);
      activated = ActivateScheme(target);
    }
  }
  ::SetEvent(a.modeSwitchEvent.get());
  return activated;
}

void ReapplyAfterResume(int mode) {
  const AgentState& a = Agent();
  Modes().current = mode;
  const kd::modes::ModeInfo* info = kd::modes::FindMode(mode);
  if (info) SendFirmwareMode(*info);
  SendProcessorLimit(mode, info ? info->section : L"", L"PSTC (resume)");
  const DWORD delay = BootDelayMs();
  if (!IsDynamicOverclock(a.ocType) && !IsDynamicDownclock(a.dcType) && info) {
    RequestModeStep(mode, info->section, delay);
  }
  WakeDeviceControl(mode);
}

void RefreshStepState() {
  const AgentState& a = Agent();
  ModeState& modes = Modes();
  if (a.ocType == 1 || a.ocType == 3 || a.ocType == 4) {
    modes.boostState = (DelayOverclock().GetOCStep() & 0xFF) != 0 ? 1 : 2;
  }
  if (IsDynamicDownclock(a.dcType)) {
    modes.quoviState = (DelayOverclock().GetDCStep() & 0xFF) != 0 ? 1 : 2;
  }
}

}  // namespace agent
