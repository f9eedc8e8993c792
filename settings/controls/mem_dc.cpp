/*
 * Sets up an off-screen bitmap that matches the target's mapping, so callers draw in the target's
 * logical units, and copies the buffered rectangle back in the destructor. Any step that fails
 * leaves m_buffered false, and dc() then hands out the target itself.
 */
#include "mem_dc.h"

CMemDC::CMemDC(HDC target, const RECT* rect, bool copyFirst) noexcept : m_target(target) {
  if (!target) return;
  if (rect) {
    m_rect = *rect;
  } else {
    ::GetClipBox(target, &m_rect);
  }
  // A printer gets the drawing directly.
  if (::GetDeviceCaps(target, TECHNOLOGY) == DT_RASPRINTER) return;

  // The bitmap is sized in device pixels. LPtoDP converts both corners, so a 50-unit rect under a
  // two-pixels-per-unit mapping needs a 100-pixel bitmap.
  RECT device = m_rect;
  ::LPtoDP(target, reinterpret_cast<POINT*>(&device), 2);
  const int width = device.right - device.left;
  const int height = device.bottom - device.top;
  if (width <= 0 || height <= 0) return;

  m_memory.reset(::CreateCompatibleDC(target));
  if (!m_memory) return;
  m_bitmap.reset(::CreateCompatibleBitmap(target, width, height));
  if (!m_bitmap) {
    // Out of memory for the buffer: draw on the target rather than not at all.
    m_memory.reset();
    return;
  }
  m_oldBitmap = ::SelectObject(m_memory.get(), m_bitmap.get());

  ::SetMapMode(m_memory.get(), ::GetMapMode(target));
  // The mapping mode and extents are copied and the window origin is moved to the rect's corner.
  // The rect's top-left logical point then lands on the bitmap's first pixel.
  SIZE extent;
  ::GetWindowExtEx(target, &extent);
  ::SetWindowExtEx(m_memory.get(), extent.cx, extent.cy, nullptr);
  ::GetViewportExtEx(target, &extent);
  ::SetViewportExtEx(m_memory.get(), extent.cx, extent.cy, nullptr);
  ::SetWindowOrgEx(m_memory.get(), m_rect.left, m_rect.top, nullptr);
  m_buffered = true;

  const int w = m_rect.right - m_rect.left;
  const int h = m_rect.bottom - m_rect.top;
  if (copyFirst) {
    ::BitBlt(m_memory.get(), m_rect.left, m_rect.top, w, h, target, m_rect.left, m_rect.top, SRCCOPY);
  } else {
    quillon::UniqueBrush background(::CreateSolidBrush(::GetBkColor(target)));
    ::FillRect(m_memory.get(), &m_rect, background.get());
  }
}

CMemDC::~CMemDC() {
  if (!m_buffered) return;
  ::BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top,
           m_memory.get(), m_rect.left, m_rect.top, SRCCOPY);
  // The bitmap goes back out before the members delete it and the context.
  ::SelectObject(m_memory.get(), m_oldBitmap);
}
