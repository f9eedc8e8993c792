#include "banana_radio.h"

#include "radio_button_state.h"

bool BananaRadio::SetBitmaps(UINT normal, UINT hover, UINT pressed, UINT selected) {
  const UINT ids[4] = {normal, hover, pressed, selected};
  bool ok = true;
  for (int i = 0; i < 4; ++i) ok = m_pictures[i].Load(instance(), ids[i], false) && ok;
  ResizeTo(m_pictures[0].size());
  RepaintNow();
  return ok;
}

quillon::MouseStep BananaRadio::Step(const quillon::MouseStates& now, quillon::MouseEvent event, bool inside) const {
  return quillon::RadioStep(now, event, inside);
}

void BananaRadio::OnStateChanged() { quillon::MirrorRadioState(hwnd(), GetState()); }

LRESULT BananaRadio::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      if (m_cursor) {
        ::SetCursor(m_cursor);
        return TRUE;
      }
      return BananaBtn::HandleMessage(message, wParam, lParam);
    case WM_MOUSEMOVE:
      BananaBtn::HandleMessage(message, wParam, lParam);
      // While the radio holds the mouse no WM_SETCURSOR comes.
      if (m_cursor && states().hover) ::SetCursor(m_cursor);
      return 0;
    default:
      return BananaBtn::HandleMessage(message, wParam, lParam);
  }
}

void BananaRadio::Draw(HDC dc, const RECT& rect) {
  int index = GetState();
  if (index < 0 || index > 3 || !m_pictures[index].valid()) index = 0;
  m_pictures[index].Draw(dc, rect.left, rect.top);
}
