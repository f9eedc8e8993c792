/*
 * Implements a skinned slider that keeps its own minimum, maximum and position and draws itself
 * from two masked pictures. Each setter stores its value and repaints at once. Pixel positions
 * come from the quillon slider geometry helpers, fed by Axis, so painting, grabbing the thumb and
 * dragging all use one mapping. A button press captures the mouse and starts a drag; moves update
 * the position and post the moving message, and release or loss of capture ends the drag and posts
 * the moved message.
 */
#include "bitmap_slider.h"

#include <windowsx.h>
#include <commctrl.h>

#include <cstdlib>
#include <cwchar>

#include "mem_dc.h"

bool CBitmapSlider::SetBitmapChannel(UINT id) {
  const bool ok = m_channel.Load(instance(), id, true);
  RepaintNow();
  return ok;
}

bool CBitmapSlider::SetBitmapThumb(UINT id) {
  const bool ok = m_thumb.Load(instance(), id, true);
  // The value text's font has a height two pixels less than the thumb picture's; a 20-pixel thumb
  // gives 18.
  const int height = m_thumb.size().cy - 2;
  m_font.reset(::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial"));
  RepaintNow();
  return ok;
}

void CBitmapSlider::SetRange(int minimum, int maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
  m_position = quillon::ClampToRange(m_position, m_minimum, m_maximum);
  RepaintNow();
}

void CBitmapSlider::SetPos(int position) {
  m_position = quillon::ClampToRange(position, m_minimum, m_maximum);
  RepaintNow();
}

void CBitmapSlider::SetMargin(int left, int top, int right, int bottom) {
  m_margins = {left, top, right, bottom};
  RepaintNow();
}

void CBitmapSlider::SetVertical(bool vertical) {
  m_vertical = vertical;
  RepaintNow();
}

void CBitmapSlider::Enable(bool enabled) {
  m_enabled = enabled;
  if (hwnd()) ::EnableWindow(hwnd(), enabled);
  RepaintNow();
}

void CBitmapSlider::SetTextDisplay(TextDisplay display) {
  m_text = display;
  RepaintNow();
}

void CBitmapSlider::SetTextColor(COLORREF colour) {
  m_textColour = colour;
  RepaintNow();
}

void CBitmapSlider::DrawFocusRect(bool draw) {
  m_drawFocus = draw;
  RepaintNow();
}

// Gathers the client length, the margins and the thumb length along the slider's direction, plus
// the range: the inputs the geometry helpers use to map between values and pixels.
quillon::SliderAxis CBitmapSlider::Axis() const {
  RECT client = {};
  ::GetClientRect(hwnd(), &client);
  quillon::SliderAxis axis;
  axis.length = m_vertical ? client.bottom : client.right;
  axis.marginLow = m_vertical ? m_margins.top : m_margins.left;
  axis.marginHigh = m_vertical ? m_margins.bottom : m_margins.right;
  axis.thumbLength = m_vertical ? m_thumb.size().cy : m_thumb.size().cx;
  axis.minimum = m_minimum;
  axis.maximum = m_maximum;
  return axis;
}

int CBitmapSlider::AlongAxis(LPARAM lParam) const { return m_vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam); }

// Posted rather than sent, so the parent handles it after this message returns; lParam carries the
// position at posting time.
void CBitmapSlider::Notify(UINT message) const {
  ::PostMessageW(::GetParent(hwnd()), message, static_cast<WPARAM>(id()), m_position);
}

LRESULT CBitmapSlider::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  // Paint messages go to the base class first, and any it handles return its result here.
  if (HandlePaintMessage(message, wParam, &painted)) return painted;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnButtonDown(lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(lParam);
      return 0;
    case WM_LBUTTONUP:
      if (m_enabled && m_dragging) {
        ::ReleaseCapture();  // WM_CAPTURECHANGED ends the drag
        // EndDrag clears m_dragging, so of this call and the one from WM_CAPTURECHANGED only the
        // first posts the moved message.
        EndDrag();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the mouse mid-drag ends the drag where the thumb is.
      EndDrag();
      return 0;
    case WM_KEYDOWN:
      if (OnKeyDown(wParam)) return 0;
      return Default(message, wParam, lParam);
    case WM_GETDLGCODE:
      // Tab still moves the focus on; every other key is ours.
      return (::GetKeyState(VK_TAB) & 0x8000) ? Default(message, wParam, lParam) : DLGC_WANTALLKEYS;
    // Trackbar queries are answered from the slider's own fields; the RECT pointers in lParam are
    // written only when non-null.
    case TBM_GETPOS:
      return m_position;
    case TBM_GETRANGEMIN:
      return m_minimum;
    case TBM_GETRANGEMAX:
      return m_maximum;
    case TBM_GETTHUMBRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ThumbRect();
      return 0;
    case TBM_GETCHANNELRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ChannelRect();
      return 0;
    case WM_NCHITTEST:
      // The window under us may be a static, which lets clicks through.
      return HTCLIENT;
    case WM_SETFOCUS:
      m_focused = true;
      RepaintNow();
      return 0;
    case WM_KILLFOCUS:
      m_focused = false;
      RepaintNow();
      return 0;
    case WM_ENABLE:
      m_enabled = wParam != FALSE;
      RepaintNow();
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

void CBitmapSlider::OnButtonDown(LPARAM lParam) {
  if (!m_enabled) return;
  ::SetCapture(hwnd());
  ::SetFocus(hwnd());
  m_dragging = true;
  const int click = AlongAxis(lParam);
  const int centre = quillon::PixelOfValue(Axis(), m_position);
  // A press within half the thumb's length of its centre counts as grabbing it. With a 20-pixel
  // thumb centred at 100, a press at 106 gives offset 6 and the thumb stays put; a press at 150
  // gives offset 0 and the centre moves to 150.
  const int half = (m_vertical ? m_thumb.size().cy : m_thumb.size().cx) / 2;
  // Grabbing the thumb keeps it under the same spot; elsewhere it jumps.
  m_dragOffset = std::abs(click - centre) <= half ? click - centre : 0;
  // Running the move handler now applies the jump for a press off the thumb.
  OnMouseMove(lParam);
  RepaintNow();
}

void CBitmapSlider::OnMouseMove(LPARAM lParam) {
  if (!m_dragging) return;
  const quillon::SliderAxis axis = Axis();
  const int first = quillon::PixelOfValue(axis, m_minimum);
  const int last = quillon::PixelOfValue(axis, m_maximum);
  // The pointer minus the grab offset is the wanted centre, held between the pixels of the minimum
  // and the maximum.
  const int centre = quillon::ClampToRange(AlongAxis(lParam) - m_dragOffset, first, last);
  // No change of pixel means no change of value, so nothing is repainted or posted.
  if (centre == quillon::PixelOfValue(axis, m_position)) return;
  // The second check skips pixel moves that map back to the same value.
  const int position = quillon::ClampToRange(quillon::ValueOfPixel(axis, centre), m_minimum, m_maximum);
  if (position == m_position) return;
  m_position = position;
  RepaintNow();
  Notify(kSliderMovingMessage);
}

void CBitmapSlider::EndDrag() {
  if (!m_dragging) return;
  m_dragging = false;
  RepaintNow();
  Notify(kSliderMovedMessage);
}

bool CBitmapSlider::OnKeyDown(WPARAM key) {
  // While disabled, returning false hands the key to the default procedure.
  if (!m_enabled) return false;
  int position = m_position;
  // SliderKeyPosition decides which keys move the slider and to where, using the page size; keys
  // it turns down go to the default procedure.
  if (!quillon::SliderKeyPosition(static_cast<unsigned>(key), m_position, m_minimum, m_maximum, m_pageSize,
                                  &position)) {
    return false;
  }
  m_position = position;
  RepaintNow();
  Notify(kSliderMovedMessage);
  return true;
}

RECT CBitmapSlider::ThumbRect() const {
  RECT client = {};
  ::GetClientRect(hwnd(), &client);
  const int centre = quillon::PixelOfValue(Axis(), m_position);
  const SIZE thumb = m_thumb.size();
  // The thumb is centred across the slider and placed along it by the centre pixel of the current
  // value.
  const int left = m_vertical ? (client.right - thumb.cx) / 2 : centre - thumb.cx / 2;
  const int top = m_vertical ? centre - thumb.cy / 2 : (client.bottom - thumb.cy) / 2;
  return {left, top, left + thumb.cx, top + thumb.cy};
}

RECT CBitmapSlider::ChannelRect() const {
  RECT client = {};
  ::GetClientRect(hwnd(), &client);
  if (m_vertical) return {0, m_margins.top, client.right, client.bottom - m_margins.bottom};
  return {m_margins.left, 0, client.right - m_margins.right, client.bottom};
}

void CBitmapSlider::Paint(HDC target) {
  RECT client;
  ::GetClientRect(hwnd(), &client);
  CMemDC memory(target, &client, true);
  m_channel.Draw(memory, 0, 0);
  const int centre = quillon::PixelOfValue(Axis(), m_position);
  const RECT thumb = ThumbRect();
  m_thumb.Draw(memory, thumb.left, thumb.top);
  if (m_text != TextDisplay::None) DrawValueText(memory, centre);
  // The focus frame covers the whole client area and is drawn only when asked for, focused and
  // enabled.
  if (m_drawFocus && m_focused && m_enabled) ::DrawFocusRect(memory, &client);
}

void CBitmapSlider::DrawValueText(HDC dc, int centre) {
  wchar_t text[16];
  if (m_text == TextDisplay::Percent) {
    // A span of zero or less shows 0%; otherwise the share is truncated, so range 10..60 at 35
    // gives 25 * 100 / 50 = 50%.
    const int span = m_maximum - m_minimum;
    std::swprintf(text, 16, L"%d%%", span > 0 ? (m_position - m_minimum) * 100 / span : 0);
  } else {
    std::swprintf(text, 16, L"%d", m_position);
  }
  const SIZE thumb = m_thumb.size();
  RECT client;
  ::GetClientRect(hwnd(), &client);
  // The text box spans the thumb's extent along the axis and the whole client across it, so the
  // number is centred on the thumb.
  RECT place = m_vertical ? RECT{0, centre - thumb.cy / 2, client.right, centre - thumb.cy / 2 + thumb.cy}
                          : RECT{centre - thumb.cx / 2, 0, centre - thumb.cx / 2 + thumb.cx, client.bottom};
  // The saved state and the selected font are both undone at scope end, which leaves the context
  // as it was.
  quillon::SavedDcState state(dc);
  quillon::SelectedObject font(dc, m_font.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, m_textColour);
  ::DrawTextW(dc, text, -1, &place, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}
