/*
 * Keeps the skin background selected in a screen-compatible memory DC and copies parts of it onto
 * a target DC. Create builds this pair in order, and Release undoes it in reverse.
 */
#include "skin_canvas.h"

namespace quillon {

bool SkinCanvas::Create(HMODULE module, int bitmapId) {
  // Calling Create on an existing canvas drops the old background first. Every failure path ends
  // in Release, so a false return leaves an empty canvas.
  Release();
  m_background.reset(static_cast<HBITMAP>(
      ::LoadImageW(module, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  BITMAP info = {};
  if (!m_background || ::GetObjectW(m_background.get(), sizeof(info), &info) == 0) {
    Release();
    return false;
  }
  {
    kd::WindowDc screen(nullptr);
    m_dc.reset(::CreateCompatibleDC(screen.get()));
  }
  if (!m_dc) {
    Release();
    return false;
  }
  m_replaced = ::SelectObject(m_dc.get(), m_background.get());
  if (m_replaced == nullptr || m_replaced == HGDI_ERROR) {
    m_replaced = nullptr;
    Release();
    return false;
  }
  m_size = SIZE{info.bmWidth, info.bmHeight};
  return true;
}

void SkinCanvas::Release() {
  // A bitmap still selected into a DC cannot be deleted.
  if (m_dc && m_replaced) ::SelectObject(m_dc.get(), m_replaced);
  m_replaced = nullptr;
  m_dc.reset();
  m_background.reset();
  m_size = SIZE{0, 0};
}

void SkinCanvas::Paint(HDC target, const RECT& area) const {
  // An empty canvas paints nothing.
  if (!m_dc) return;
  ::BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, m_dc.get(), area.left,
           area.top, SRCCOPY);
}

}  // namespace quillon
