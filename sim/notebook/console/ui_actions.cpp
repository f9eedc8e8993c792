#include "ui_actions.h"

#include <commctrl.h>

#include <cstdlib>

#include "remote_rect.h"
#include "ui_controls.h"

namespace notebook::ui {
namespace {

POINT CentreOf(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

RECT ClientOf(HWND window) {
  RECT client = {};
  ::GetClientRect(window, &client);
  return client;
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, message, wParam, 0, SMTO_ABORTIFHUNG, 10000, &result)) return -1;
  return static_cast<LRESULT>(result);
}

// The row of a list box's entry, scrolled into view first as the list's
// scroll bar does it. Rows are the list's own heights from its top entry.
bool ShowEntry(Hand& hand, HWND list, int index, RECT* row) {
  const LRESULT count = Ask(list, LB_GETCOUNT);
  for (LRESULT attempt = 0; attempt <= count; ++attempt) {
    const RECT client = ClientOf(list);
    const int top = static_cast<int>(Ask(list, LB_GETTOPINDEX));
    if (top < 0) return false;
    if (index < top) {
      if (!hand.Deliver(list, WM_VSCROLL, SB_LINEUP, 0)) return false;
      continue;
    }
    int y = 0;
    for (int i = top; i < index; ++i) y += static_cast<int>(Ask(list, LB_GETITEMHEIGHT, i));
    const int height = static_cast<int>(Ask(list, LB_GETITEMHEIGHT, index));
    if (height <= 0) return false;
    if (y + height > client.bottom && index > top) {
      if (!hand.Deliver(list, WM_VSCROLL, SB_LINEDOWN, 0)) return false;
      continue;
    }
    *row = {client.left, y, client.right, y + height};
    return true;
  }
  return false;
}

// The list a combo dropped: the window that took the mouse when it opened.
// (GetComboBoxInfo would hand the other process an address of ours to write
// to: user32 carries CB_GETCOMBOBOXINFO across processes on Windows, not on
// Wine.)
HWND DroppedList(const Hand& hand) {
  HWND capture = hand.Capture();
  return capture && ::lstrcmpiW(ClassOf(capture).c_str(), L"ComboLBox") == 0 ? capture : nullptr;
}

std::wstring ChooseInCombo(Hand& hand, HWND combo, int index) {
  if (!IsComboDropped(combo) && !hand.Click(combo, CentreOf(ClientOf(combo)))) {
    return L"the window did not answer";
  }
  if (!IsComboDropped(combo)) return L"its list did not open";
  HWND list = DroppedList(hand);
  RECT row;
  if (!list || !ShowEntry(hand, list, index, &row)) return L"its list does not show the entry";
  if (!hand.Click(list, CentreOf(row))) return L"the window did not answer";
  if (IsComboDropped(combo)) return L"its list stayed open";
  if (ComboSelection(combo) != index) return L"it did not take the entry";
  return {};
}

std::wstring ClickEntry(Hand& hand, HWND list, int index) {
  RECT row;
  if (!ShowEntry(hand, list, index, &row)) return L"it does not show the entry";
  if (!hand.Click(list, CentreOf(row))) return L"the window did not answer";
  return {};
}

bool IsVertical(HWND slider, const RECT& channel) {
  if (::lstrcmpiW(ClassOf(slider).c_str(), TRACKBAR_CLASSW) == 0) {
    return (::GetWindowLongPtrW(slider, GWL_STYLE) & TBS_VERT) != 0;
  }
  return channel.bottom - channel.top > channel.right - channel.left;
}

// Drags the thumb pixel by pixel towards the value, watching the position
// as a person watches the thumb, until it shows the value or passes it.
std::wstring DragTowards(Hand& hand, HWND slider, int value) {
  RECT thumb;
  if (!QueryRect(slider, TBM_GETTHUMBRECT, &thumb) || thumb.right <= thumb.left) {
    return L"it does not tell where its thumb is";
  }
  RECT channel = ClientOf(slider);
  QueryRect(slider, TBM_GETCHANNELRECT, &channel);
  const bool vertical = IsVertical(slider, channel);
  const RECT client = ClientOf(slider);
  const int length = vertical ? client.bottom : client.right;

  POINT point = CentreOf(thumb);
  if (!hand.Move(slider, point) || !hand.Press(slider, point)) return L"the window did not answer";
  int position = ReadSlider(slider).position;
  const int step = value > position ? 1 : -1;
  LONG& along = vertical ? point.y : point.x;
  while (position != value && (step > 0 ? position < value : position > value)) {
    along += step;
    if (along < 0 || along >= length) break;
    if (!hand.Move(slider, point)) return L"the window did not answer";
    position = ReadSlider(slider).position;
  }
  if (!hand.Release(slider, point)) return L"the window did not answer";
  return {};
}

}  // namespace

std::wstring ClickControl(Hand& hand, HWND control) {
  // A standard button clicks itself as the mouse would; a skinned one is
  // pressed and released where it is drawn.
  if (IsStandardButton(control)) {
    return hand.Deliver(control, BM_CLICK, 0, 0) ? std::wstring() : L"the window did not answer";
  }
  return hand.Click(control, CentreOf(ClientOf(control))) ? std::wstring() : L"the window did not answer";
}

std::wstring ChooseEntry(Hand& hand, HWND control, int index) {
  const Kind kind = KindOf(control);
  if (kind == Kind::Combo) return ChooseInCombo(hand, control, index);
  if (kind != Kind::List) return L"it is not a list";
  std::wstring failure = ClickEntry(hand, control, index);
  if (failure.empty() && Ask(control, LB_GETCURSEL) != index) failure = L"it did not take the entry";
  return failure;
}

std::wstring TickEntry(Hand& hand, HWND list, int index, bool ticked) {
  if (KindOf(list) != Kind::CheckList) return L"it is not a check list";
  if (IsEntrySelected(list, index) == ticked) return {};
  std::wstring failure = ClickEntry(hand, list, index);
  if (failure.empty() && IsEntrySelected(list, index) != ticked) failure = L"the entry's tick did not change";
  return failure;
}

std::wstring SlideTo(Hand& hand, HWND slider, int value) {
  if (KindOf(slider) != Kind::Slider) return L"it is not a slider";
  const SliderValues values = ReadSlider(slider);
  if (value < values.minimum || value > values.maximum) {
    return L"it takes " + std::to_wstring(values.minimum) + L" to " + std::to_wstring(values.maximum);
  }
  if (values.position == value) return {};
  std::wstring failure = DragTowards(hand, slider, value);
  if (!failure.empty()) return failure;
  // What no pixel reaches (a range longer than the slider) the arrow keys
  // do, one step each; the drag left the focus on the slider.
  const int range = values.maximum - values.minimum;
  for (int i = 0; i <= range && ReadSlider(slider).position != value; ++i) {
    if (hand.Focus() != slider) return L"it does not have the keyboard";
    if (!hand.Key(ReadSlider(slider).position < value ? VK_RIGHT : VK_LEFT)) return L"the window did not answer";
  }
  return ReadSlider(slider).position == value ? std::wstring() : L"it did not reach the value";
}

}  // namespace notebook::ui
