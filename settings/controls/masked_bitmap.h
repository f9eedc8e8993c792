// A skin picture and, when it is drawn with transparency, the one-bit mask
// made from its magenta pixels when it is loaded.
#pragma once

#include <windows.h>

#include "gdi_objects.h"

namespace quillon {

class MaskedBitmap {
 public:
  // Loads bitmap resource id. With withMask the magenta pixels become the
  // mask and turn black in the image, ready for AND-then-OR drawing.
  bool Load(HINSTANCE instance, UINT id, bool withMask);
  void Reset() noexcept;

  bool valid() const noexcept { return m_image.valid(); }
  bool masked() const noexcept { return m_mask.valid(); }
  SIZE size() const noexcept { return m_size; }
  HBITMAP image() const noexcept { return m_image.get(); }

  // Draws at its own size, or stretched to width x height.
  void Draw(HDC dc, int x, int y) const;
  void DrawStretched(HDC dc, int x, int y, int width, int height) const;

 private:
  UniqueBitmap m_image;
  UniqueBitmap m_mask;
  SIZE m_size = {};
};

}  // namespace quillon
