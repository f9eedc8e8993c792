#include "banana_btn.h"

#include <windowsx.h>

#include <string>

using quillon::MouseEvent;
using quillon::MouseStates;
using quillon::MouseStep;

namespace {

constexpr LANGID kKorean = 0x0412;

}  // namespace

void BananaBtn::OnAttached() {
  // Owner drawn: the standard button never paints over our pictures.
  ::SetWindowLongPtrW(hwnd(), GWL_STYLE, (::GetWindowLongPtrW(hwnd(), GWL_STYLE) & ~BS_TYPEMASK) | BS_OWNERDRAW);
  m_korean = ::GetUserDefaultUILanguage() == kKorean;
}

bool BananaBtn::SetBitmaps(UINT normal, UINT hover, UINT pressed) {
  const UINT ids[3] = {normal, hover, pressed};
  bool ok = true;
  for (int i = 0; i < 3; ++i) ok = m_pictures[i].Load(instance(), ids[i], false) && ok;
  ResizeTo(m_pictures[0].size());
  RebuildFont();
  RepaintNow();
  return ok;
}

void BananaBtn::SetShowText(bool show) {
  m_showText = show;
  RepaintNow();
}

void BananaBtn::SetTextColor(COLORREF colour) {
  m_textColour = colour;
  RepaintNow();
}

void BananaBtn::SetMargins(int left, int top, int right, int bottom) {
  m_margins = {left, top, right, bottom};
  RebuildFont();
  RepaintNow();
}

void BananaBtn::SetState(int state) {
  MouseStates next = m_states;
  next.previous = m_states.state;
  next.state = state;
  next.hover = false;
  m_states = next;
  if (::GetCapture() == hwnd()) ::ReleaseCapture();
  OnStateChanged();
  RepaintNow();
}

void BananaBtn::ResizeTo(SIZE size) {
  if (hwnd() && size.cx > 0 && size.cy > 0) {
    ::SetWindowPos(hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void BananaBtn::RebuildFont() {
  const SIZE size = m_pictures[0].size();
  if (size.cy == 0) return;
  const int height = size.cy - m_margins.top - m_margins.bottom - 2;
  m_font.reset(::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial"));
}

MouseStep BananaBtn::Step(const MouseStates& now, MouseEvent event, bool inside) const {
  return quillon::ButtonStep(now, event, inside);
}

bool BananaBtn::Inside(LPARAM lParam) const {
  RECT client;
  ::GetClientRect(hwnd(), &client);
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  return x >= 0 && x <= client.right && y >= 0 && y <= client.bottom;
}

void BananaBtn::OnMouse(MouseEvent event, LPARAM lParam) {
  const MouseStep step = Step(m_states, event, Inside(lParam));
  const bool changed = step.next.state != m_states.state;
  m_states = step.next;
  if (step.capture) ::SetCapture(hwnd());
  if (step.releaseCapture && ::GetCapture() == hwnd()) ::ReleaseCapture();
  if (step.trackLeave) {
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd(), 0};
    ::TrackMouseEvent(&track);
  }
  if (changed) OnStateChanged();
  if (step.repaint) RepaintNow();
  if (step.click) NotifyClick();
}

LRESULT BananaBtn::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  if (HandlePaintMessage(message, wParam, &painted)) return painted;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // a quick second click is a click too
      OnMouse(MouseEvent::Down, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouse(MouseEvent::Move, lParam);
      return 0;
    case WM_LBUTTONUP:
      OnMouse(MouseEvent::Up, lParam);
      return 0;
    case WM_MOUSELEAVE:
      OnMouse(MouseEvent::Leave, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      // Our own release names no window; another window taking the mouse does.
      if (lParam != 0 && reinterpret_cast<HWND>(lParam) != hwnd()) OnMouse(MouseEvent::CaptureLost, 0);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case BM_SETSTATE: {
      // The standard button may paint here; ours goes over it.
      const LRESULT result = Default(message, wParam, lParam);
      RepaintNow();
      return result;
    }
    default:
      return Default(message, wParam, lParam);
  }
}

void BananaBtn::Paint(HDC target) {
  RECT client;
  ::GetClientRect(hwnd(), &client);
  CMemDC memory(target, &client, PaintsOverBackground());
  Draw(memory, client);
}

void BananaBtn::Draw(HDC dc, const RECT& rect) {
  int index = m_states.state;
  if (index < 0 || index > 2 || !m_pictures[index].valid()) index = 0;
  m_pictures[index].Draw(dc, rect.left, rect.top);
  if (m_showText) DrawText(dc, rect);
}

void BananaBtn::DrawText(HDC dc, const RECT& rect) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd())) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(hwnd(), text.data(), static_cast<int>(text.size()))));
  if (text.empty()) return;
  // Korean faces clip the last syllable unless the text gets one more
  // character of room; c_str() ends in the terminator that this measures.
  // Only the text itself is drawn: the terminator has a glyph of its own in
  // some faces (an empty box).
  const int length = static_cast<int>(text.size()) + (m_korean ? 1 : 0);

  quillon::SavedDcState state(dc);
  quillon::SelectedObject font(dc, m_font.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, m_textColour);
  RECT measured = {0, 0, 0, 0};
  ::DrawTextW(dc, text.c_str(), length, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  const RECT area = {rect.left + m_margins.left, rect.top + m_margins.top, rect.right - m_margins.right,
                     rect.bottom - m_margins.bottom};
  const int width = measured.right - measured.left;
  const int height = measured.bottom - measured.top;
  RECT place;
  place.left = area.left + (area.right - area.left - width) / 2;
  place.top = area.top + (area.bottom - area.top - height) / 2;
  place.right = place.left + width;
  place.bottom = place.top + height;
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}
