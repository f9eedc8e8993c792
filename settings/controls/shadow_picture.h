// The drop shadow's picture, computed from a window's shape: a soft edge
// stamped along the shape's outline, filled solid inside it and cleared
// where the window itself lies. Pixels are
// premultiplied BGRA, top-down, as UpdateLayeredWindow takes them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace quillon {

struct ShadowStyle {
  BYTE darkness = 150;      // alpha of the solid part
  BYTE sharpness = 5;       // width of the soft edge
  signed char size = 0;     // reach beyond the window
  signed char xOffset = 5;  // displacement of the shadow
  signed char yOffset = 5;
  COLORREF colour = RGB(0, 0, 0);
};

// First and last pixel of a row inside the shape; left > right: none.
struct RowSpan {
  int left;
  int right;
  bool empty() const { return left > right; }
};

// The rows of a window region (window coordinates) within width x height.
std::vector<RowSpan> RegionRowSpans(HRGN region, int width, int height);

// The soft edge: a (2 radius + 1) square of alpha values.
struct ShadowKernel {
  int radius = 0;
  int solid = 0;  // distances below it get the full darkness
  std::vector<BYTE> alpha;
  BYTE at(int dx, int dy) const { return alpha[(dy + radius) * (2 * radius + 1) + dx + radius]; }
};
ShadowKernel MakeShadowKernel(const ShadowStyle& style);

struct ShadowPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB
};

// The largest picture drawn; a larger one (a window stretched over several
// huge displays) gets no shadow rather than an allocation that cannot be
// addressed.
inline constexpr int64_t kMaxShadowPixels = int64_t{1} << 26;

// False, and no picture, when the window has no area or the picture would
// exceed kMaxShadowPixels.
bool RenderShadow(const std::vector<RowSpan>& windowRows, int windowWidth, const ShadowStyle& style,
                  ShadowPicture* picture);

}  // namespace quillon
