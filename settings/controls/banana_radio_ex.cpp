#include "banana_radio_ex.h"

#include "radio_button_state.h"
#include "skin_ids.h"

bool BananaRadioEx::LoadImages() {
  m_useMask = true;
  const bool ok = m_normal.Load(instance(), IDB_PAGE_NORMAL, m_useMask) &&
                  m_selected.Load(instance(), IDB_PAGE_SELECTED, m_useMask) &&
                  m_hover.Load(instance(), IDB_PAGE_HOVER, m_useMask);
  RepaintNow();
  return ok;
}

quillon::MouseStep BananaRadioEx::Step(const quillon::MouseStates& now, quillon::MouseEvent event,
                                       bool inside) const {
  return quillon::RadioStep(now, event, inside);
}

void BananaRadioEx::OnStateChanged() { quillon::MirrorRadioState(hwnd(), GetState()); }

LRESULT BananaRadioEx::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      ::SetCursor(m_cursor);
      return TRUE;
    case WM_MOUSEMOVE:
      BananaBtn::HandleMessage(message, wParam, lParam);
      // While the radio holds the mouse no WM_SETCURSOR comes.
      if (states().hover) ::SetCursor(m_cursor);
      return 0;
    default:
      return BananaBtn::HandleMessage(message, wParam, lParam);
  }
}

void BananaRadioEx::Draw(HDC dc, const RECT& rect) {
  const quillon::MaskedBitmap* image = &m_normal;
  if (GetState() == quillon::kStateHover) image = &m_hover;
  if (GetState() == quillon::kStateSelected) image = &m_selected;
  const SIZE size = image->size();
  image->Draw(dc, rect.left + 1, rect.top + (rect.bottom - rect.top - size.cy) / 2);
}
