// Where the skin puts the dialog's visible controls, in client pixels, and
// the window's shape: the non-magenta part of the background picture.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace quillon {

struct ControlPlace {
  int id;
  int x;
  int y;
  int width;
  int height;  // for a list box with a drop-down part, with its room
};

const std::vector<ControlPlace>& ControlPlaces();

// Moves every control of the table to its place.
void PlaceControls(HWND dialog);

// The colour that lies outside the window's shape.
inline constexpr COLORREF kShapeKey = RGB(255, 0, 255);

// Rectangles, one per run of non-key pixels in each row, of a top-down
// 0x00RRGGBB picture.
std::vector<RECT> ShapeRects(const uint32_t* pixels, int width, int height, COLORREF key);

// The region of a bitmap's non-key area; null when the bitmap cannot be read.
HRGN RegionFromBitmap(HBITMAP bitmap, COLORREF key);

}  // namespace quillon
