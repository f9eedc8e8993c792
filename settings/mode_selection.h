// Which mode the dialog shows and which one it highlights: the displayed
// mode, the pending mode of a hot-key preview and the preview itself. Each
// event answers what the dialog has to do about it; the dialog carries that
// out on its controls, its timer and towards the agent.
#pragma once

namespace quillon {

struct ModeSteps {
  int press = 0;             // mode button to press, the others released; 0 none
  bool stopTimer = false;    // the preview timer
  bool startTimer = false;
  bool enableEdits = false;  // the edit controls become usable again
  bool disableEdits = false;
  int send = 0;              // mode to ask the agent to apply; 0 nothing
  int show = 0;              // mode whose rows and values to show; 0 none
  const wchar_t* logs[2] = {};  // debug lines, in order, where written
};

class ModeSelection {
 public:
  static constexpr unsigned kPreviewMs = 2000;

  // The mode shown at start.
  void Start(int mode);

  int displayed() const { return m_displayed; }
  int pending() const { return m_pending; }
  bool previewing() const { return m_previewing; }

  // The mode hot key, handed over by the agent (code 0): the next mode is
  // highlighted and applied two seconds after the last press, unless the
  // presses came round to the mode shown.
  ModeSteps HotKey();
  // The user clicked mode button n.
  ModeSteps Choose(int mode);
  // The preview's two seconds are over.
  ModeSteps PreviewEnded();
  // The agent switched to the mode itself (codes 3 to 7).
  ModeSteps AgentSwitched(int mode);
  // The active scheme became the mode outside the suite (codes 11 to 14).
  ModeSteps SchemeChanged(int mode);

 private:
  // The end of a hot-key or scheme command.
  void EndCommand(ModeSteps& steps);

  int m_displayed = 0;
  int m_pending = 0;
  bool m_previewing = false;
};

}  // namespace quillon
