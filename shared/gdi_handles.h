// Owners for GDI objects and device contexts: typed objects deleted with
// DeleteObject, memory DCs with DeleteDC, window DCs given back with
// ReleaseDC, and a selection that puts the previous object back before the
// selected one can be deleted.
#pragma once

#include <windows.h>

#include "unique_handle.h"

namespace kd {

template <typename T>
struct GdiTraits {
  static T Invalid() noexcept { return nullptr; }
  static bool IsValid(T h) noexcept { return h != nullptr; }
  static void Close(T h) noexcept { ::DeleteObject(h); }
};

using UniqueBitmap = UniqueAny<HBITMAP, GdiTraits<HBITMAP>>;
using UniqueRegion = UniqueAny<HRGN, GdiTraits<HRGN>>;
using UniqueBrush = UniqueAny<HBRUSH, GdiTraits<HBRUSH>>;
using UniqueFont = UniqueAny<HFONT, GdiTraits<HFONT>>;

struct MemoryDcTraits {
  static HDC Invalid() noexcept { return nullptr; }
  static bool IsValid(HDC h) noexcept { return h != nullptr; }
  static void Close(HDC h) noexcept { ::DeleteDC(h); }
};
using UniqueMemoryDc = UniqueAny<HDC, MemoryDcTraits>;

struct IconTraits {
  static HICON Invalid() noexcept { return nullptr; }
  static bool IsValid(HICON h) noexcept { return h != nullptr; }
  static void Close(HICON h) noexcept { ::DestroyIcon(h); }
};
using UniqueIcon = UniqueAny<HICON, IconTraits>;

// GetDC / ReleaseDC of a window (null: the screen).
class WindowDc {
 public:
  explicit WindowDc(HWND window) noexcept : m_window(window), m_dc(::GetDC(window)) {}
  ~WindowDc() {
    if (m_dc) ::ReleaseDC(m_window, m_dc);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const noexcept { return m_dc; }
  explicit operator bool() const noexcept { return m_dc != nullptr; }

 private:
  HWND m_window;
  HDC m_dc;
};

// BeginPaint / EndPaint.
class PaintDc {
 public:
  explicit PaintDc(HWND window) noexcept : m_window(window), m_dc(::BeginPaint(window, &m_paint)) {}
  ~PaintDc() { ::EndPaint(m_window, &m_paint); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC get() const noexcept { return m_dc; }
  const RECT& area() const noexcept { return m_paint.rcPaint; }

 private:
  HWND m_window;
  PAINTSTRUCT m_paint = {};
  HDC m_dc;
};

// Selects an object into a DC for the scope and puts the previous one back.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) noexcept : m_dc(dc), m_previous(::SelectObject(dc, object)) {}
  ~ScopedSelect() {
    if (m_previous && m_previous != HGDI_ERROR) ::SelectObject(m_dc, m_previous);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;
  bool ok() const noexcept { return m_previous != nullptr && m_previous != HGDI_ERROR; }

 private:
  HDC m_dc;
  HGDIOBJ m_previous;
};

}  // namespace kd
