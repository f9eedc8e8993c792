// The Zenthra and Ostrel switches: which box asks before a switch, what
// follows an accepted one, the faces, what a resume does, and the click
// itself as one guarded sequence the dialog runs with its own box, step
// calls and actions.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace quillon {

enum class AfterSwitch { kNothing, kRestart, kShutdown, kSleep, kSuspendS1 };

struct SwitchPlan {
  bool showBox = false;
  UINT textSwitchingOn = 0;   // string ids of the box; 0 without a box
  UINT textSwitchingOff = 0;
  AfterSwitch after = AfterSwitch::kNothing;
  bool undoWhenSuspendFails = false;  // the step goes back when S1 fails
};

SwitchPlan ZenthraPlan(DWORD ocType);
SwitchPlan OstrelPlan(DWORD dcType);

// The box: caption, style and the text for a switch that was on or off.
inline constexpr wchar_t kSwitchBoxCaption[] = L"VELK Kindlemark Deriri";
inline constexpr UINT kSwitchBoxStyle = MB_OKCANCEL | MB_ICONINFORMATION;
UINT SwitchBoxText(const SwitchPlan& plan, bool wasOn);

// Faces: BananaBtn pictures and the button text (by string id, or literal).
struct SwitchFace {
  UINT normal;
  UINT hover;
  UINT pressed;
  UINT textId;          // 0: use text
  const wchar_t* text;  // null: use textId
};
SwitchFace ZenthraFace(bool on);
SwitchFace OstrelFace(bool on);
// Every Zenthra face setting is also stored as [Q5N] "TURBO".
void StoreZenthraFace(const std::wstring& configPath, bool on);

// What a resume (WM_POWERBROADCAST 6, 7, 18) does, in this order.
struct ResumePlan {
  bool resetStoredSteps = false;   // ResetStoredSteps
  bool restoreSleepPolicy = false; // RestoreSleepPolicyAfterS1 (type 4)
  bool refreshZenthra = false;     // OC on = GetOCStep() != 0, face
  bool refreshOstrel = false;      // DC on = GetDCStep() != 0, face
};
ResumePlan PlanResume(DWORD ocType, DWORD dcType);

// The dialog's part of a click.
struct SwitchCallbacks {
  // Shows the box with this text; true for OK.
  std::function<bool(UINT textId)> confirm;
  // Sets the step, the face and the switch state, and logs.
  std::function<void(bool on)> setStep;
  // Carries out what follows; false only when an S1 suspend failed.
  std::function<bool(AfterSwitch after)> afterSwitch;
};

enum class SwitchOutcome {
  kBusy,       // another click is still being handled: nothing done
  kCancelled,  // the box was cancelled: nothing changed
  kSwitched,
  kSwitchedBack,  // the suspend failed and the step was put back
};

// The whole click, inside the two named mutexes (released and closed on
// every path).
SwitchOutcome RunSwitchClick(const SwitchPlan& plan, bool wasOn, const SwitchCallbacks& callbacks);

}  // namespace quillon
