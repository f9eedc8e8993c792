// The GDI owners the skinned controls use, and the skin's transparent colour.
#pragma once

#include <windows.h>

#include "gdi_handles.h"

namespace quillon {

// Magenta marks the transparent pixels of every skin picture.
inline constexpr COLORREF kSkinTransparent = RGB(255, 0, 255);

using kd::UniqueBitmap;
using kd::UniqueBrush;
using kd::UniqueFont;
using kd::UniqueMemoryDc;
using kd::UniqueRegion;
using kd::WindowDc;
using kd::PaintDc;
// Selects an object into a context and puts the previous one back, so that
// nothing we delete is still selected.
using SelectedObject = kd::ScopedSelect;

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

}  // namespace quillon
