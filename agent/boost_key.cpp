#include "boost_key.h"

#include <string>

#include "agent_overclock.h"
#include "agent_state.h"
#include "command_protocol.h"
#include "config_file.h"
#include "confirm_dialog.h"
#include "debug_log.h"
#include "mode_change_delivery.h"
#include "mode_notice.h"
#include "mode_state.h"
#include "mode_table.h"
#include "resume_preparation.h"
#include "settings_window.h"
#include "sleep_policy.h"
#include "string_ids.h"
#include "system_restart.h"
#include "timer_ids.h"

namespace agent {
namespace {

constexpr int kOn = 1;
constexpr int kOff = 2;
constexpr int kToggleUnknown = 0;
constexpr int kBoostOnNotice = 33;
constexpr int kBoostOffNotice = 34;

// How a change of the overclock step takes effect, by overclock type.
enum OcType { kOcAfterRestart = 1, kOcAtOnce = 2, kOcAfterS3 = 3, kOcAfterS1 = 4, kOcBoostMode = 5 };
// The same for the downclock step, by downclock type.
enum DcType { kDcAfterRestart = 1, kDcAfterS3 = 3, kDcAfterS1 = 4, kDcAfterShutdown = 5 };

bool IsZenthraType(int ocType) { return ocType == kOcAfterRestart || ocType == kOcAfterS3 || ocType == kOcAfterS1; }

void WriteHighPerformanceOverclock(const std::wstring& step) {
  const wchar_t* section = kd::modes::SectionName(kd::modes::kModeHighPerformance);
  kd::config::WriteString(section, kd::config::kKeyDcOverclock, step.c_str());
  kd::config::WriteString(section, kd::config::kKeyAcOverclock, step.c_str());
}

void OnZenthraKey(HWND window, int ocType) {
  ModeState& modes = Modes();
  const bool turningOn = modes.boostState == kOff;
  const bool restart = ocType == kOcAfterRestart;
  const UINT text = turningOn ? (restart ? IDS_ZENTHRA_RESTART : IDS_ZENTHRA_WAIT)
                              : (restart ? IDS_ZENTHRA_OFF_RESTART : IDS_ZENTHRA_OFF_WAIT);
  if (!Confirm(ConfirmDialog::kZenthra, {text})) return;
  modes.boostState = turningOn ? kOn : kOff;
  PostStepNotice(turningOn ? kd::protocol::kStepNoticeZenthraOn : kd::protocol::kStepNoticeZenthraOff);
  RestartTimer(window, kZenthraTimer, kKeyTimerMs);
}

void OnBoostToggleKey(HWND window) {
  ModeState& modes = Modes();
  const int toggle = modes.boostToggle;
  if (toggle == kOn || (toggle == kToggleUnknown && DelayOverclock().GetOCStep() != 0)) {
    modes.boostToggle = kOff;
    PostNoticeCode(kBoostOffNotice);
  } else {
    modes.boostToggle = kOn;
    PostNoticeCode(kBoostOnNotice);
  }
  RestartTimer(window, kBoostToggleTimer, kKeyTimerMs);
}

void OnBoostModeKey() {
  ModeState& modes = Modes();
  if (modes.boostFlag) {
    kd::kAgentLog(L"restore boost");
    modes.boostFlag = false;
    modes.current = modes.rememberedMode.load();
    modes.requested = modes.rememberedMode.load();
    WriteHighPerformanceOverclock(L"0");
    DeliverReturnToRememberedMode();
    return;
  }
  kd::kAgentLog(L"set boost");
  modes.boostFlag = true;
  modes.rememberedMode = modes.requested.load();
  modes.requested = kd::modes::kModeHighPerformance;
  modes.current = kd::modes::kModeHighPerformance;
  const unsigned long count = DelayOverclock().GetOCStepCount();
  WriteHighPerformanceOverclock(std::to_wstring(count));
  kd::kAgentLog(L"enable oc", static_cast<int>(count));
  DeliverEnteringHighPerformance();
}

void OnQuoviKey(HWND window) {
  ModeState& modes = Modes();
  const bool turningOn = modes.quoviState == kOff;
  if (!Confirm(ConfirmDialog::kQuovi, {turningOn ? UINT{IDS_OSTREL_WAIT} : UINT{IDS_OSTREL_OFF_WAIT}})) return;
  modes.quoviState = turningOn ? kOn : kOff;
  PostStepNotice(turningOn ? kd::protocol::kStepNoticeQuoviOn : kd::protocol::kStepNoticeQuoviOff);
  RestartTimer(window, kQuoviTimer, kKeyTimerMs);
}

}  // namespace

void OnBoostKey(HWND window) {
  kd::kAgentLog(L"boost key");
  const AgentState& a = Agent();
  if (IsZenthraType(a.ocType)) {
    OnZenthraKey(window, a.ocType);
  } else if (a.ocType == kOcAtOnce) {
    OnBoostToggleKey(window);
  } else if (a.ocType == kOcBoostMode) {
    OnBoostModeKey();
  } else if (IsDynamicDownclock(a.dcType)) {
    OnQuoviKey(window);
  }
}

void OnBoostToggleTimer(HWND window) {
  ::KillTimer(window, kBoostToggleTimer);
  const unsigned long step = Modes().boostToggle == kOff ? 0 : DelayOverclock().GetOCStepCount();
  DelayOverclock().SetOCStep(step, CDelayOverclock::kNoDelay);
  NotifySettingsWindow(kd::protocol::kNoticeBoostStateChanged);
}

void OnZenthraTimer(HWND window) {
  ::KillTimer(window, kZenthraTimer);
  CDelayOverclock& steps = DelayOverclock();
  const unsigned long target = Modes().boostState == kOn ? steps.GetOCStepCount() : 0;
  if (steps.GetOCStep() == target) return;
  steps.SetOCStep(target, CDelayOverclock::kNoDelay);
  switch (Agent().ocType) {
    case kOcAfterRestart:
      ForcedRestart();
      break;
    case kOcAfterS3:
      PrepareNextResume();
      SuspendToS3();
      break;
    case kOcAfterS1:
      PrepareNextResume();
      SuspendToS1();
      break;
    default:
      break;
  }
}

void OnQuoviTimer(HWND window) {
  ::KillTimer(window, kQuoviTimer);
  CDelayOverclock& steps = DelayOverclock();
  const unsigned long current = steps.GetDCStep();
  unsigned long target = 0;
  if (Modes().quoviState == kOn) {
    target = steps.GetDCStepCount();
    if (current == target) return;
    kd::kAgentLog(L"Current dc step", static_cast<int>(current));
    kd::kAgentLog(L"dc step count", static_cast<int>(target));
  } else if (current == 0) {
    return;
  }
  steps.SetDCStep(target, CDelayOverclock::kNoDelay);
  switch (Agent().dcType) {
    case kDcAfterS3:
      PrepareNextResume();
      SuspendToS3();
      break;
    case kDcAfterS1:
      PrepareNextResume();
      SuspendToS1();
      break;
    case kDcAfterRestart:
      ForcedRestart();
      break;
    case kDcAfterShutdown:
      ForcedShutdown();
      break;
    default:
      break;
  }
}

}  // namespace agent
