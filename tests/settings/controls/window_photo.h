// Photographs a window and its children into a PNG file without a display:
// each paints itself into one 32-bit DIB (WM_PRINT), WIC writes the file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace controls_test {

struct Photo {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // top-down, 0x00RRGGBB

  COLORREF At(int x, int y) const;
};

Photo PhotographWindow(HWND window);
bool SavePng(const Photo& photo, const std::wstring& path);

}  // namespace controls_test
