// BananaBtn, BananaRadio and BananaRadioEx driven by mouse messages: what
// the user sees (the visual state after each message) and what the parent
// is told.
#include <gtest/gtest.h>

#include <vector>

#include "controls_dialog.h"
#include "controls_test_ids.h"

namespace controls_test {
namespace {

using quillon::kStateHover;
using quillon::kStateNormal;
using quillon::kStatePressed;
using quillon::kStateSelected;

// One mouse message sent to a control at a client point, with the visual state the control must
// show once that message and whatever it posts have been handled.
struct Input {
  UINT message;
  int x;
  int y;
  int stateAfter;
};

constexpr Input Down(int x, int y, int state) { return {WM_LBUTTONDOWN, x, y, state}; }
constexpr Input Move(int x, int y, int state) { return {WM_MOUSEMOVE, x, y, state}; }
constexpr Input Up(int x, int y, int state) { return {WM_LBUTTONUP, x, y, state}; }

// A named run of inputs, and the number of BN_CLICKED notifications the parent must have recorded
// by its end.
struct MouseCase {
  const char* name;
  std::vector<Input> inputs;
  int clicks;
};

// Only WM_COMMAND notes carrying this control's id in the low word and BN_CLICKED in the high word
// are counted, so other notifications, and clicks from other controls, are ignored.
int ClicksFrom(const ControlsDialog& dialog, int id) {
  int clicks = 0;
  for (const Note& note : dialog.notes) {
    if (note.message == WM_COMMAND && LOWORD(note.wParam) == id && HIWORD(note.wParam) == BN_CLICKED) ++clicks;
  }
  return clicks;
}

// The click count is checked once, after the last input, so it tests the total for the run and not
// the step at which a click arrived.
void Play(ControlsDialog& dialog, BananaBtn& control, const MouseCase& c) {
  for (size_t i = 0; i < c.inputs.size(); ++i) {
    const Input& input = c.inputs[i];
    SendMouse(control.hwnd(), input.message, input.x, input.y);
    // Pumping before the state check lets messages the control posted, such as the move that
    // follows the end of capture, change the state first.
    dialog.Pump();
    EXPECT_EQ(control.GetState(), input.stateAfter) << "after input " << i;
  }
  EXPECT_EQ(ClicksFrom(dialog, control.id()), c.clicks);
}

// Save is 116 x 30: (200, 15) and (-5, 40) lie outside; the far edge counts
// as inside. A release sets the button back to normal, and the mouse move
// the system sends when the capture ends shows the hover picture again
// where the mouse still is over it.
TEST(BananaBtn, ClicksOnlyWhenPressedAndReleasedInside) {
  const std::vector<MouseCase> cases = {
      {"press and release", {Move(10, 10, kStateHover), Down(10, 10, kStatePressed), Up(10, 10, kStateHover)}, 1},
      {"release on the far edge", {Down(10, 10, kStatePressed), Up(116, 30, kStateNormal)}, 1},
      {"drag out, release outside",
       {Down(10, 10, kStatePressed), Move(200, 15, kStateHover), Up(200, 15, kStateNormal)},
       0},
      {"held outside it stays raised",
       {Down(10, 10, kStatePressed), Move(200, 15, kStateHover), Move(210, 15, kStateHover),
        Move(220, 15, kStateHover), Up(220, 15, kStateNormal)},
       0},
      {"drag out and back in",
       {Down(10, 10, kStatePressed), Move(200, 15, kStateHover), Move(-5, 40, kStateHover),
        Move(50, 12, kStatePressed), Up(50, 12, kStateHover)},
       1},
      {"back in, out again",
       {Down(10, 10, kStatePressed), Move(200, 15, kStateHover), Move(50, 12, kStatePressed),
        Move(-5, 40, kStateHover), Up(-5, 40, kStateNormal)},
       0},
      {"release without a press", {Move(10, 10, kStateHover), Up(10, 10, kStateHover)}, 0},
      {"hover and away", {Move(10, 10, kStateHover), Move(300, 10, kStateNormal)}, 0},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new dialog, so neither the notes nor the button state carry over from the
    // case before.
    ControlsDialog dialog;
    Play(dialog, dialog.save, c);
  }
}

TEST(BananaBtn, KeyboardClickTellsTheParentOnce) {
  ControlsDialog dialog;
  ::SendMessageW(dialog.save.hwnd(), BM_CLICK, 0, 0);
  dialog.Pump();
  EXPECT_EQ(ClicksFrom(dialog, IDC_SAVE), 1);
  EXPECT_EQ(dialog.save.GetState(), kStateNormal);
}

// Mode button 2 is 155 x 156; (300, 20) lies outside.
TEST(BananaRadio, SelectsOnReleaseAndTellsOnlyWhenInside) {
  const std::vector<MouseCase> cases = {
      {"click",
       {Move(20, 20, kStateHover), Down(20, 20, kStatePressed), Up(20, 20, kStateSelected),
        Move(300, 20, kStateSelected)},
       1},
      {"released outside selects silently",
       {Move(20, 20, kStateHover), Down(20, 20, kStatePressed), Move(300, 20, kStatePressed),
        Up(300, 20, kStateSelected)},
       0},
      {"drag out and back in",
       {Move(20, 20, kStateHover), Down(20, 20, kStatePressed), Move(300, 20, kStatePressed),
        Move(30, 30, kStatePressed), Up(30, 30, kStateSelected)},
       1},
      {"hover passes", {Move(20, 20, kStateHover), Move(40, 40, kStateHover), Move(300, 20, kStateNormal)}, 0},
      {"release without a press", {Move(20, 20, kStateHover), Up(20, 20, kStateHover)}, 0},
      {"a selected one ignores a second click",
       {Down(20, 20, kStatePressed), Up(20, 20, kStateSelected), Move(20, 20, kStateSelected),
        Down(20, 20, kStateSelected), Up(20, 20, kStateSelected)},
       1},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ControlsDialog dialog;
    // modes[1] is mode button 2, the 155 x 156 button the coordinates above refer to.
    Play(dialog, dialog.modes[1], c);
  }
}

TEST(BananaRadioEx, FollowsTheRadioTable) {
  ControlsDialog dialog;
  // A page button keeps the pressed state while the mouse is dragged out and back in, then is
  // selected and notifies the parent once on release.
  Play(dialog, dialog.pages[1],
       {"page button",
        {Move(5, 5, kStateHover), Down(5, 5, kStatePressed), Move(400, 5, kStatePressed), Move(5, 5, kStatePressed),
         Up(5, 5, kStateSelected)},
        1});
}

// The settings dialog's rule on top of the radios: choosing one of the four
// mode buttons releases the other three.
TEST(BananaRadio, ChoosingOneModeReleasesTheOtherThree) {
  ControlsDialog dialog;
  // The order 0, 2, 3, 1 chooses every button once and each time moves the selection away from
  // another button, so every button is seen being released.
  for (int chosen : {0, 2, 3, 1}) {
    SCOPED_TRACE(chosen);
    HWND button = dialog.modes[chosen].hwnd();
    SendMouse(button, WM_MOUSEMOVE, 60, 60);
    SendMouse(button, WM_LBUTTONDOWN, 60, 60);
    SendMouse(button, WM_LBUTTONUP, 60, 60);
    // Moving away after the release means an unchosen button can only be in the normal state and
    // not in hover.
    SendMouse(button, WM_MOUSEMOVE, 60, -40);  // away, above the buttons
    dialog.Pump();
    for (int i = 0; i < 4; ++i) {
      const bool selected = i == chosen;
      EXPECT_EQ(dialog.modes[i].GetState(), selected ? kStateSelected : kStateNormal) << "button " << i;
      // The BST_PUSHED bit in the standard button state must match the picture, so the dialog's
      // rule must update both.
      const LRESULT pushed = ::SendMessageW(dialog.modes[i].hwnd(), BM_GETSTATE, 0, 0) & BST_PUSHED;
      EXPECT_EQ(pushed != 0, selected) << "button " << i;
    }
  }
  // Each of the four choices clicks once inside its button, so the four buttons' clicks must add
  // up to four.
  EXPECT_EQ(ClicksFrom(dialog, IDC_MODE1) + ClicksFrom(dialog, IDC_MODE2) + ClicksFrom(dialog, IDC_MODE3) +
                ClicksFrom(dialog, IDC_MODE4),
            4);
}

}  // namespace
}  // namespace controls_test
