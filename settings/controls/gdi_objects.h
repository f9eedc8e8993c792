// RAII owners for the GDI objects and device contexts the skinned controls
// create, select and borrow.
#pragma once

#include <windows.h>

#include "unique_handle.h"

namespace quillon {

// Magenta marks the transparent pixels of every skin picture.
inline constexpr COLORREF kSkinTransparent = RGB(255, 0, 255);

template <typename T>
struct GdiTraits {
  static T Invalid() noexcept { return nullptr; }
  static bool IsValid(T h) noexcept { return h != nullptr; }
  static void Close(T h) noexcept { ::DeleteObject(h); }
};

using UniqueBitmap = kd::UniqueAny<HBITMAP, GdiTraits<HBITMAP>>;
using UniqueFont = kd::UniqueAny<HFONT, GdiTraits<HFONT>>;
using UniqueBrush = kd::UniqueAny<HBRUSH, GdiTraits<HBRUSH>>;
using UniqueRegion = kd::UniqueAny<HRGN, GdiTraits<HRGN>>;

struct MemoryDcTraits {
  static HDC Invalid() noexcept { return nullptr; }
  static bool IsValid(HDC h) noexcept { return h != nullptr; }
  static void Close(HDC h) noexcept { ::DeleteDC(h); }
};

// A context made by CreateCompatibleDC.
using UniqueMemoryDc = kd::UniqueAny<HDC, MemoryDcTraits>;

// Selects an object into a context and puts the previous one back, so that
// nothing we delete is still selected.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) noexcept
      : m_dc(dc), m_previous(dc && object ? ::SelectObject(dc, object) : nullptr) {}
  ~SelectedObject() {
    if (m_previous) ::SelectObject(m_dc, m_previous);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_previous;
};

// Keeps colours, modes and the rest of a context's state for the scope.
class SavedDcState {
 public:
  explicit SavedDcState(HDC dc) noexcept : m_dc(dc), m_saved(::SaveDC(dc)) {}
  ~SavedDcState() {
    if (m_saved) ::RestoreDC(m_dc, m_saved);
  }
  SavedDcState(const SavedDcState&) = delete;
  SavedDcState& operator=(const SavedDcState&) = delete;

 private:
  HDC m_dc;
  int m_saved;
};

// GetDC / ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) noexcept : m_window(window), m_dc(::GetDC(window)) {}
  ~WindowDc() {
    if (m_dc) ::ReleaseDC(m_window, m_dc);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const noexcept { return m_dc; }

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

 private:
  HWND m_window;
  PAINTSTRUCT m_paint = {};
  HDC m_dc;
};

}  // namespace quillon
