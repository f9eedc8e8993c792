// The mouse state machines of the skinned buttons and radios, apart from
// their painting: each takes the present states, an event and whether the
// point lies inside the control, and answers the next states and what the
// window has to do.
#pragma once

namespace quillon {

// Visual states; the dialog reads kSelected to know which radio is chosen.
enum VisualState : int { kStateNormal = 0, kStateHover = 1, kStatePressed = 2, kStateSelected = 3 };

enum class MouseEvent { Down, Move, Up, Leave, CaptureLost };

struct MouseStates {
  int state = kStateNormal;
  int previous = kStateNormal;
  bool hover = false;  // radios only

  bool operator==(const MouseStates& other) const {
    return state == other.state && previous == other.previous && hover == other.hover;
  }
};

struct MouseStep {
  MouseStates next;
  bool repaint = false;
  bool capture = false;
  bool releaseCapture = false;
  bool trackLeave = false;
  bool click = false;  // WM_COMMAND to the parent
};

// BananaBtn: normal, hover, pressed.
MouseStep ButtonStep(const MouseStates& now, MouseEvent event, bool inside);

// BananaRadio and BananaRadioEx: normal, hover, pressed, selected.
MouseStep RadioStep(const MouseStates& now, MouseEvent event, bool inside);

}  // namespace quillon
