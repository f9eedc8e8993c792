// CBitmapSlider: keys, dragging and the two messages it posts its parent.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "controls_dialog.h"
#include "controls_test_ids.h"
#include "slider_geometry.h"

namespace controls_test {
namespace {

// Keeps only the notes of one message, in the order received.
std::vector<Note> SliderNotes(const ControlsDialog& dialog, UINT message) {
  std::vector<Note> found;
  for (const Note& note : dialog.notes) {
    if (note.message == message) found.push_back(note);
  }
  return found;
}

struct KeyCase {
  UINT key;
  int start;
  int expected;
};

// Range 0..100, page 20.
TEST(CBitmapSlider, KeysMoveAndPostTheMovedMessage) {
  // With a page of 20, PgDn from 90 is clamped to 100 and PgUp from 10 is clamped to 0. Left, Up
  // and Down at an end leave the value unchanged.
  const std::vector<KeyCase> cases = {
      {VK_NEXT, 90, 100}, {VK_NEXT, 30, 50}, {VK_PRIOR, 10, 0},  {VK_PRIOR, 50, 30}, {VK_LEFT, 0, 0},
      {VK_LEFT, 50, 49},  {VK_UP, 50, 49},   {VK_RIGHT, 50, 51}, {VK_DOWN, 100, 100}, {VK_HOME, 40, 0},
      {VK_END, 40, 100},
  };
  // One dialog serves every case. SetPos resets the value, and the clear that follows drops
  // anything SetPos caused.
  ControlsDialog dialog;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.start);
    dialog.maxState.SetPos(c.start);
    dialog.notes.clear();
    SendKey(dialog.maxState.hwnd(), c.key);
    dialog.Pump();
    EXPECT_EQ(dialog.maxState.GetPos(), c.expected);
    const std::vector<Note> moved = SliderNotes(dialog, kSliderMovedMessage);
    // A moved message is expected even when the key leaves the value unchanged, as with Left at 0.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].wParam, static_cast<WPARAM>(IDC_MAX_STATE));
    EXPECT_EQ(moved[0].lParam, c.expected);
    // Keys post only the moved message and never the moving one.
    EXPECT_TRUE(SliderNotes(dialog, kSliderMovingMessage).empty());
  }
}

TEST(CBitmapSlider, WantsEveryKeyAndIgnoresKeysWhenDisabled) {
  ControlsDialog dialog;
  // DLGC_WANTALLKEYS keeps IsDialogMessage from taking Tab, arrows and Enter for dialog navigation
  // before the slider sees them.
  EXPECT_EQ(::SendMessageW(dialog.maxState.hwnd(), WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
  dialog.maxState.SetPos(50);
  dialog.maxState.Enable(false);
  // SendMessage reaches a disabled window as well, so the unchanged value shows that the slider
  // itself ignores keys while disabled.
  SendKey(dialog.maxState.hwnd(), VK_NEXT);
  dialog.Pump();
  EXPECT_EQ(dialog.maxState.GetPos(), 50);
  EXPECT_TRUE(dialog.notes.empty());
}

// The slider is 231 wide with a 16-wide thumb: value v sits at pixel
// 8 + v / 100 * 215.
TEST(CBitmapSlider, DragPostsMovingOnEachNewValueAndMovedAtTheEnd) {
  ControlsDialog dialog;
  HWND slider = dialog.maxState.hwnd();
  // With range 0 to 2, value v sits at pixel 8 + v / 2 × 215: 8, 115 and 223. The sweep crosses
  // each new value once, and x 240 is clamped to 2.
  dialog.maxState.SetRange(0, 2);
  dialog.maxState.SetPos(0);
  // Grab the thumb at its centre and sweep across every pixel.
  SendMouse(slider, WM_LBUTTONDOWN, 8, 11);
  for (int x = 9; x <= 240; ++x) SendMouse(slider, WM_MOUSEMOVE, x, 11);
  SendMouse(slider, WM_LBUTTONUP, 240, 11);
  dialog.Pump();

  const std::vector<Note> moving = SliderNotes(dialog, kSliderMovingMessage);
  // Value 0, where the drag began, is not posted again. That leaves one moving message for 1 and
  // one for 2.
  ASSERT_EQ(moving.size(), 2u);
  EXPECT_EQ(moving[0].lParam, 1);
  EXPECT_EQ(moving[1].lParam, 2);
  const std::vector<Note> moved = SliderNotes(dialog, kSliderMovedMessage);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].lParam, 2);
  // Button-up released the mouse capture, and the click left the focus on the slider.
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(::GetFocus(), slider);
}

TEST(CBitmapSlider, ClickBesideTheThumbJumpsThere) {
  ControlsDialog dialog;
  HWND slider = dialog.maxState.hwnd();
  dialog.maxState.SetPos(0);
  // Pixel 115 is value (115 - 8) / 215 * 100 = 49.
  SendMouse(slider, WM_LBUTTONDOWN, 115, 11);
  SendMouse(slider, WM_LBUTTONUP, 115, 11);
  dialog.Pump();
  EXPECT_EQ(dialog.maxState.GetPos(), 49);
  const std::vector<Note> moving = SliderNotes(dialog, kSliderMovingMessage);
  ASSERT_EQ(moving.size(), 1u);
  EXPECT_EQ(moving[0].lParam, 49);
  ASSERT_EQ(SliderNotes(dialog, kSliderMovedMessage).size(), 1u);
}

// What a trackbar answers, for tools that read the slider from outside.
TEST(CBitmapSlider, AnswersTheTrackbarQueries) {
  ControlsDialog dialog;
  HWND slider = dialog.maxState.hwnd();
  dialog.maxState.SetRange(10, 60);
  dialog.maxState.SetPos(35);
  // The slider answers the standard trackbar messages from its own range and position.
  EXPECT_EQ(::SendMessageW(slider, TBM_GETPOS, 0, 0), 35);
  EXPECT_EQ(::SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 10);
  EXPECT_EQ(::SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 60);
  // The thumb (16 x 16) is centred on the pixel of the position, 8 + 25 / 50 * 215.
  RECT thumb = {};
  ::SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // (35 − 10) / (60 − 10) × 215 = 107.5, truncated and offset by 8, gives 115.
  EXPECT_EQ((thumb.left + thumb.right) / 2, 115);
  EXPECT_EQ(thumb.right - thumb.left, 16);
  RECT channel = {};
  ::SendMessageW(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  EXPECT_EQ(channel.left, 0);
  // The channel spans the full width of the control, 0 to 231.
  EXPECT_EQ(channel.right, 231);
}

TEST(SliderGeometry, ValuesAndPixelsMeetAndEmptyRangesStayFinite) {
  quillon::SliderAxis axis;
  axis.length = 231;
  axis.thumbLength = 16;
  // Value 0 sits half a thumb in, at 8. Value 100 sits at 231 − 8 = 223.
  EXPECT_EQ(quillon::PixelOfValue(axis, 0), 8);
  EXPECT_EQ(quillon::PixelOfValue(axis, 100), 223);
  EXPECT_EQ(quillon::PixelOfValue(axis, 50), 115);
  EXPECT_EQ(quillon::ValueOfPixel(axis, 223), 100);
  EXPECT_EQ(quillon::ValueOfPixel(axis, 115), 49);

  // With minimum equal to maximum, the span is zero. Every pixel maps back to 7, and 7 sits at the
  // start, which is 8.
  axis.minimum = axis.maximum = 7;
  EXPECT_EQ(quillon::PixelOfValue(axis, 7), 8);
  EXPECT_EQ(quillon::ValueOfPixel(axis, 200), 7);
  axis.length = 10;  // narrower than its thumb
  // Even when the track is narrower than the thumb, the mapping still yields the single value.
  EXPECT_EQ(quillon::ValueOfPixel(axis, 5), 7);
}

}  // namespace
}  // namespace controls_test
