/*
 * Turns each dialog event into a ModeSteps answer while keeping three values: the displayed mode,
 * the pending mode the hot key has reached, and whether a preview is running. Start must come
 * first. HotKey advances the pending mode and starts a preview, and PreviewEnded then commits it
 * through Choose. A click or an agent report cancels the preview and resets pending to the mode it
 * names.
 */
#include "mode_selection.h"

#include "mode_table.h"

namespace quillon {
namespace {

// The mode key steps 1 -> 2 -> 3 -> 4 -> 1.
int NextMode(int mode) { return mode >= kd::modes::kModeCount || mode < 1 ? 1 : mode + 1; }

// Debug line for a switch by button; null for modes outside 1 to 4, so no line is written.
const wchar_t* ButtonLog(int mode) {
  static const wchar_t* const kLogs[] = {L"button1", L"button2", L"button3", L"button4"};
  return kd::modes::IsSuiteMode(mode) ? kLogs[mode - 1] : nullptr;
}

const wchar_t* TimerLog(int mode) {
  static const wchar_t* const kLogs[] = {L"SetMode1 Timer", L"SetMode2 Timer", L"SetMode3 Timer",
                                         L"SetMode4 Timer"};
  return kd::modes::IsSuiteMode(mode) ? kLogs[mode - 1] : nullptr;
}

}  // namespace

void ModeSelection::Start(int mode) {
  m_displayed = mode;
  m_pending = mode;
  m_previewing = false;
}

ModeSteps ModeSelection::HotKey() {
  ModeSteps steps;
  // Each press restarts the two seconds: a running preview's timer is stopped here and started
  // again by EndCommand.
  steps.stopTimer = m_previewing;
  // Example: with mode 2 shown, two presses reach 4, a third reaches 1 and a fourth comes back to
  // 2, which ends the preview in EndCommand.
  m_pending = NextMode(m_pending);
  steps.press = m_pending;
  EndCommand(steps);
  return steps;
}

void ModeSelection::EndCommand(ModeSteps& steps) {
  // Runs after every HotKey and SchemeChanged, so the preview flag always matches whether pending
  // differs from displayed.
  if (m_pending == m_displayed) {
    // Back at the mode shown: the preview ends without a switch.
    steps.stopTimer = steps.stopTimer || m_previewing;
    m_previewing = false;
    steps.enableEdits = true;
    return;
  }
  // Pending differs from the mode shown: the edits stay locked until PreviewEnded or a click.
  m_previewing = true;
  steps.startTimer = true;
  steps.disableEdits = true;
}

ModeSteps ModeSelection::Choose(int mode) {
  ModeSteps steps;
  if (!kd::modes::IsSuiteMode(mode)) return steps;
  // A click overrides a running preview: its timer stops and the edits come back.
  if (m_previewing) {
    steps.stopTimer = true;
    steps.enableEdits = true;
    m_previewing = false;
  }
  m_pending = mode;
  // Clicking the mode already shown only presses its button again; nothing is sent, shown or
  // logged.
  if (m_displayed != mode) {
    steps.logs[0] = ButtonLog(mode);
    m_displayed = mode;
    steps.send = mode;
    steps.show = mode;
  }
  steps.press = mode;
  return steps;
}

ModeSteps ModeSelection::PreviewEnded() {
  m_previewing = false;
  // There is no valid mode to commit, so only the timer is stopped.
  if (!kd::modes::IsSuiteMode(m_pending)) {
    ModeSteps steps;
    steps.stopTimer = true;
    return steps;
  }
  const int mode = m_pending;
  ModeSteps steps = Choose(mode);
  // The timer's line is written before the button line that Choose put first.
  steps.logs[1] = steps.logs[0];
  steps.logs[0] = TimerLog(mode);
  steps.stopTimer = true;
  steps.enableEdits = true;
  return steps;
}

ModeSteps ModeSelection::AgentSwitched(int mode) {
  ModeSteps steps;
  if (!kd::modes::IsSuiteMode(mode)) return steps;
  m_displayed = mode;
  m_pending = mode;
  steps.press = mode;
  steps.show = mode;
  return steps;
}

ModeSteps ModeSelection::SchemeChanged(int mode) {
  ModeSteps steps;
  if (!kd::modes::IsSuiteMode(mode)) return steps;
  // The rows follow the mode, so that a Save never writes one mode's rows
  // into another mode's scheme.
  if (m_displayed != mode) steps.show = mode;
  m_displayed = mode;
  m_pending = mode;
  steps.press = mode;
  // Pending now equals displayed, so this also ends any hot-key preview and re-enables the edits.
  EndCommand(steps);
  return steps;
}

}  // namespace quillon
