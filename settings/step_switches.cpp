#include "step_switches.h"

#include "config_file.h"
#include "debug_log.h"
#include "skin_ids.h"
#include "step_lists.h"
#include "string_ids.h"
#include "switch_actions.h"

namespace quillon {
namespace {

constexpr DWORD kTypeRestart = 1;
constexpr DWORD kTypeAtOnce = 2;
constexpr DWORD kTypeSleep = 3;
constexpr DWORD kTypeS1 = 4;
constexpr DWORD kTypeShutdown = 5;

}  // namespace

SwitchPlan ZenthraPlan(DWORD ocType) {
  switch (ocType) {
    case kTypeRestart:
      return {true, IDS_ZENTHRA_RESTART, IDS_ZENTHRA_OFF_RESTART, AfterSwitch::kRestart, false};
    case kTypeSleep:
      return {true, IDS_ZENTHRA_WAIT, IDS_ZENTHRA_OFF_WAIT, AfterSwitch::kSleep, false};
    case kTypeS1:
      return {true, IDS_ZENTHRA_WAIT, IDS_ZENTHRA_OFF_WAIT, AfterSwitch::kSuspendS1, true};
    case kTypeAtOnce:
    default:
      return {};
  }
}

SwitchPlan OstrelPlan(DWORD dcType) {
  switch (dcType) {
    case kTypeRestart:
      return {true, IDS_OSTREL_RESTART, IDS_OSTREL_OFF_RESTART, AfterSwitch::kRestart, false};
    case kTypeShutdown:
      return {true, IDS_OSTREL_RESTART, IDS_OSTREL_OFF_RESTART, AfterSwitch::kShutdown, false};
    case kTypeSleep:
      return {true, IDS_OSTREL_WAIT, IDS_OSTREL_OFF_WAIT, AfterSwitch::kSleep, false};
    case kTypeS1:
      return {true, IDS_OSTREL_WAIT, IDS_OSTREL_OFF_WAIT, AfterSwitch::kSuspendS1, false};
    default:
      return {};
  }
}

UINT SwitchBoxText(const SwitchPlan& plan, bool wasOn) {
  return wasOn ? plan.textSwitchingOff : plan.textSwitchingOn;
}

SwitchFace ZenthraFace(bool on) {
  if (on) return {IDB_ZENTHRA_ON_NORMAL, IDB_ZENTHRA_ON_HOVER, IDB_ZENTHRA_ON_PRESSED, IDS_OC_TURBO, nullptr};
  return {IDB_ZENTHRA_OFF_NORMAL, IDB_ZENTHRA_OFF_HOVER, IDB_ZENTHRA_OFF_PRESSED, IDS_OC_OFF, nullptr};
}

SwitchFace OstrelFace(bool on) {
  if (on) return {IDB_OSTREL_ON_NORMAL, IDB_OSTREL_ON_HOVER, IDB_OSTREL_ON_PRESSED, 0, L"ON"};
  return {IDB_OSTREL_OFF_NORMAL, IDB_OSTREL_OFF_HOVER, IDB_OSTREL_OFF_PRESSED, 0, L"OFF"};
}

void StoreZenthraFace(const std::wstring& configPath, bool on) {
  kd::config::WriteStringTo(configPath, kd::config::kGeneralSection, kd::config::kKeyTurbo, on ? L"1" : L"0");
}

ResumePlan PlanResume(DWORD ocType, DWORD dcType) {
  // Types whose switch reads the step back from the firmware; the others
  // keep their steps in the configuration file.
  const bool zenthra = ocType == kTypeRestart || ocType == kTypeSleep || ocType == kTypeS1;
  const bool ostrel = IsDcSwitchType(dcType);
  ResumePlan plan;
  plan.resetStoredSteps = !zenthra && !ostrel;
  plan.restoreSleepPolicy = ocType == kTypeS1 || dcType == kTypeS1;
  plan.refreshZenthra = zenthra;
  plan.refreshOstrel = ostrel;
  return plan;
}

SwitchOutcome RunSwitchClick(const SwitchPlan& plan, bool wasOn, const SwitchCallbacks& callbacks) {
  SwitchGuard guard;
  if (!guard.held()) return SwitchOutcome::kBusy;
  if (plan.showBox && !callbacks.confirm(SwitchBoxText(plan, wasOn))) return SwitchOutcome::kCancelled;
  callbacks.setStep(!wasOn);
  if (!callbacks.afterSwitch(plan.after) && plan.undoWhenSuspendFails) {
    kd::kSettingsLog(L"turbo suspend state failed");
    callbacks.setStep(wasOn);
    return SwitchOutcome::kSwitchedBack;
  }
  return SwitchOutcome::kSwitched;
}

}  // namespace quillon
