#include "mouse_states.h"

namespace quillon {
namespace {

// Held: pressed inside, or pressed and dragged outside.
bool ButtonHeld(const MouseStates& s) {
  return s.state == kStatePressed || (s.state == kStateHover && s.previous == kStatePressed);
}

}  // namespace

MouseStep ButtonStep(const MouseStates& now, MouseEvent event, bool inside) {
  MouseStep step;
  step.next = now;
  MouseStates& next = step.next;
  switch (event) {
    case MouseEvent::Down:
      if (!inside) break;
      next.previous = now.state;
      next.state = kStatePressed;
      step.capture = true;
      step.repaint = true;
      break;

    case MouseEvent::Move:
      step.trackLeave = true;
      if (now.state == kStatePressed) {
        // Dragged out: shown raised, still held.
        if (!inside) {
          next.state = kStateHover;
          next.previous = kStatePressed;
          step.repaint = true;
        }
      } else if (now.state == kStateHover && now.previous == kStatePressed) {
        // Back in while held; outside it stays raised rather than flicker.
        if (inside) {
          next.state = kStatePressed;
          next.previous = kStateHover;
          step.repaint = true;
        }
      } else {
        next.previous = now.state;
        next.state = inside ? kStateHover : kStateNormal;
        step.repaint = next.state != now.state;
      }
      break;

    case MouseEvent::Up:
      next.previous = now.state;
      next.state = kStateNormal;
      step.releaseCapture = true;
      step.repaint = true;
      step.click = now.state == kStatePressed && inside;
      break;

    case MouseEvent::Leave:
      // A held button keeps the mouse until it is released.
      if (ButtonHeld(now)) break;
      next.state = kStateNormal;
      step.repaint = now.state != kStateNormal;
      break;

    case MouseEvent::CaptureLost:
      // Another window took the mouse: the press is cancelled.
      if (!ButtonHeld(now)) break;
      next.previous = now.state;
      next.state = kStateNormal;
      step.repaint = true;
      break;
  }
  return step;
}

MouseStep RadioStep(const MouseStates& now, MouseEvent event, bool inside) {
  MouseStep step;
  step.next = now;
  MouseStates& next = step.next;
  switch (event) {
    case MouseEvent::Move:
      if (!now.hover && now.state == kStateNormal) {
        if (!inside) break;
        next.hover = true;
        next.state = kStateHover;
        step.capture = true;
        step.repaint = true;
      } else if (now.hover && !inside && now.state != kStatePressed) {
        // Hover ends; a selected radio stays selected, a pressed one keeps
        // the mouse until it is released.
        next.hover = false;
        if (now.state == kStateHover) next.state = kStateNormal;
        step.releaseCapture = true;
        step.repaint = true;
      }
      break;

    case MouseEvent::Down:
      if (now.state == kStateSelected || !inside) break;
      next.previous = now.state;
      next.state = kStatePressed;
      step.capture = true;
      step.repaint = true;
      break;

    case MouseEvent::Up:
      // Only a press selects: released inside it tells the parent, released
      // outside it selects without a word.
      if (now.state != kStatePressed) break;
      next.previous = now.state;
      next.state = kStateSelected;
      next.hover = false;
      step.releaseCapture = true;
      step.repaint = true;
      step.click = inside;
      break;

    case MouseEvent::Leave:
      if (now.state == kStatePressed) break;
      next.hover = false;
      if (now.state == kStateHover) next.state = kStateNormal;
      step.releaseCapture = now.hover;
      step.repaint = next.state != now.state;
      break;

    case MouseEvent::CaptureLost:
      next.hover = false;
      if (now.state == kStatePressed) {
        next.state = kStateNormal;
        next.previous = now.state;
      } else if (now.state == kStateHover) {
        next.state = kStateNormal;
      }
      step.repaint = next.state != now.state;
      break;
  }
  return step;
}

}  // namespace quillon
