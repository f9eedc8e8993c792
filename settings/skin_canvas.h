// The skin's background in a memory DC compatible with the screen: the
// dialog paints its window from it. The background stays selected for the
// canvas's life and is deselected before the DC and the bitmap go.
#pragma once

#include <windows.h>

#include "gdi_handles.h"

namespace quillon {

class SkinCanvas {
 public:
  SkinCanvas() = default;
  ~SkinCanvas() { Release(); }
  SkinCanvas(const SkinCanvas&) = delete;
  SkinCanvas& operator=(const SkinCanvas&) = delete;

  // Loads the bitmap from module and selects it into a new memory DC.
  bool Create(HMODULE module, int bitmapId);
  void Release();

  // Copies the area of the background to the same place of target.
  void Paint(HDC target, const RECT& area) const;

  HBITMAP background() const { return m_background.get(); }
  int width() const { return m_size.cx; }
  int height() const { return m_size.cy; }

 private:
  kd::UniqueBitmap m_background;
  kd::UniqueMemoryDc m_dc;
  HGDIOBJ m_replaced = nullptr;  // the DC's own bitmap while the background is selected
  SIZE m_size = {0, 0};
};

}  // namespace quillon
