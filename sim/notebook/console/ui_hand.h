// The person's hand on another program's window: the mouse moved, pressed
// and released over a point of a control, and keys pressed. Each message is
// the one the window would receive from the input: the mouse's to the
// window that holds the capture or else the one pointed at, in its client
// coordinates, with the cursor put where the message says; keys to the
// window with the keyboard focus. Each is delivered with SendMessageTimeout
// and so taken before the next: a posted message could not be waited for
// (a thread takes sent messages before posted ones, so no answer tells
// that a posted message was taken), and the next step and the next command
// must see its effect. What the program posts itself in turn (a slider's
// notifications) follows in the program's own time.
#pragma once

#include <windows.h>

namespace notebook::ui {

class Hand {
 public:
  // For the windows of the thread that owns top.
  explicit Hand(HWND top);

  // A point of window's client area; the message goes to the capture of
  // the window's thread when there is one, in that window's coordinates.
  bool Move(HWND window, POINT point);
  bool Press(HWND window, POINT point);
  bool Release(HWND window, POINT point);
  // Move there, press and release: a click.
  bool Click(HWND window, POINT point);
  // A key pressed and released, to the thread's focus window (false when
  // none has it).
  bool Key(UINT key);
  // A message the control's own parts send it (a scroll bar's WM_VSCROLL,
  // a button's BM_CLICK); false when the window does not answer.
  bool Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The window of the thread that holds the mouse, null when none does.
  HWND Capture() const;
  // The window of the thread that has the keyboard.
  HWND Focus() const;

 private:
  bool Mouse(HWND window, POINT point, UINT message);

  DWORD m_thread;
  bool m_buttonDown = false;
};

}  // namespace notebook::ui
