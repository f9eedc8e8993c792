// Double buffer for the skinned controls: drawing goes to an off-screen
// bitmap that reaches the target in one copy when the object ends.
#pragma once

#include <windows.h>

#include "gdi_objects.h"

class CMemDC {
 public:
  // rect: the part of the target to buffer (logical units); null buffers the
  // target's clip box. copyFirst starts from the target's present pixels,
  // otherwise from its background colour.
  explicit CMemDC(HDC target, const RECT* rect = nullptr, bool copyFirst = false) noexcept;
  ~CMemDC();
  CMemDC(const CMemDC&) = delete;
  CMemDC& operator=(const CMemDC&) = delete;

  // The context to draw on: the buffer, or the target itself when buffering
  // is off (printers) or the buffer could not be made.
  HDC dc() const noexcept { return m_buffered ? m_memory.get() : m_target; }
  operator HDC() const noexcept { return dc(); }
  bool buffered() const noexcept { return m_buffered; }
  const RECT& rect() const noexcept { return m_rect; }

 private:
  HDC m_target;
  RECT m_rect = {};
  bool m_buffered = false;
  quillon::UniqueMemoryDc m_memory;
  quillon::UniqueBitmap m_bitmap;
  HGDIOBJ m_oldBitmap = nullptr;
};
