#include "shadow_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon {
namespace {

constexpr RowSpan kEmptyRow{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};

// One pass of narrowing: each row keeps what it shares with its neighbours,
// one pixel in from each side, so the shape shrinks by a pixel all round.
std::vector<RowSpan> Shrink(const std::vector<RowSpan>& rows) {
  std::vector<RowSpan> out(rows.size(), kEmptyRow);
  for (size_t y = 0; y < rows.size(); ++y) {
    const RowSpan above = y > 0 ? rows[y - 1] : kEmptyRow;
    const RowSpan below = y + 1 < rows.size() ? rows[y + 1] : kEmptyRow;
    if (rows[y].empty() || above.empty() || below.empty()) continue;
    const int left = std::max({above.left, rows[y].left, below.left}) + 1;
    const int right = std::min({above.right, rows[y].right, below.right}) - 1;
    if (left <= right) out[y] = RowSpan{left, right};
  }
  return out;
}

uint32_t Premultiplied(COLORREF colour, BYTE alpha) {
  const uint32_t r = GetRValue(colour) * alpha / 255;
  const uint32_t g = GetGValue(colour) * alpha / 255;
  const uint32_t b = GetBValue(colour) * alpha / 255;
  return (uint32_t{alpha} << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

std::vector<RowSpan> RegionRowSpans(HRGN region, int width, int height) {
  std::vector<RowSpan> rows(height > 0 ? height : 0, kEmptyRow);
  const DWORD bytes = ::GetRegionData(region, 0, nullptr);
  if (bytes == 0) return rows;
  std::vector<BYTE> buffer(bytes);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  if (::GetRegionData(region, bytes, data) == 0) return rows;
  const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    const RECT& r = rects[i];
    const int left = std::max<LONG>(r.left, 0);
    const int right = std::min<LONG>(r.right, width) - 1;
    if (left > right) continue;
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, height); ++y) {
      rows[y].left = std::min(rows[y].left, left);
      rows[y].right = std::max(rows[y].right, right);
    }
  }
  return rows;
}

ShadowKernel MakeShadowKernel(const ShadowStyle& style) {
  ShadowKernel kernel;
  kernel.radius = std::max<int>(style.size, style.sharpness);
  kernel.solid = style.size > style.sharpness ? style.size - style.sharpness : 0;
  const int side = 2 * kernel.radius + 1;
  kernel.alpha.assign(static_cast<size_t>(side) * side, 0);
  for (int dy = -kernel.radius; dy <= kernel.radius; ++dy) {
    for (int dx = -kernel.radius; dx <= kernel.radius; ++dx) {
      const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
      double alpha = 0;
      if (d < kernel.solid) {
        alpha = style.darkness;
      } else if (d <= kernel.radius) {
        alpha = (1.0 - (d - kernel.solid) / (style.sharpness + 1.0)) * style.darkness;
      }
      kernel.alpha[(dy + kernel.radius) * side + dx + kernel.radius] =
          static_cast<BYTE>(std::clamp(std::lround(alpha), 0L, 255L));
    }
  }
  return kernel;
}

bool RenderShadow(const std::vector<RowSpan>& windowRows, int windowWidth, const ShadowStyle& style,
                  ShadowPicture* picture) {
  *picture = ShadowPicture{};
  const int64_t windowHeight = static_cast<int64_t>(windowRows.size());
  const int64_t width = int64_t{windowWidth} + 2 * style.size;
  const int64_t height = windowHeight + 2 * style.size;
  if (windowWidth <= 0 || windowHeight <= 0 || width <= 0 || height <= 0) return false;
  if (width * height > kMaxShadowPixels) return false;
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);

  // Where the shape is narrower than the soft edge is wide, it is narrowed
  // first so the soft edge still ends size pixels beyond the window.
  std::vector<RowSpan> rows = windowRows;
  for (int pass = 0; pass < style.sharpness - style.size; ++pass) rows = Shrink(rows);

  const ShadowKernel kernel = MakeShadowKernel(style);
  std::vector<BYTE> alpha(static_cast<size_t>(w) * h, 0);
  auto raise = [&](int x, int y, BYTE a) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    BYTE& cell = alpha[static_cast<size_t>(y) * w + x];
    cell = std::max(cell, a);
  };
  auto stamp = [&](int cx, int cy) {
    for (int dy = -kernel.radius; dy <= kernel.radius; ++dy) {
      for (int dx = -kernel.radius; dx <= kernel.radius; ++dx) raise(cx + dx, cy + dy, kernel.at(dx, dy));
    }
  };
  // The shape in picture coordinates: the picture already sits at the
  // offsets, so the shape is moved by size only. The soft edge is stamped
  // on every pixel of the shape's outline: each row's two ends, and the
  // parts of a row that the row above or below does not cover (the top and
  // bottom edges, and the steps of a rounded corner).
  auto stampRange = [&](int from, int to, int y) {
    for (int x = from; x <= to; ++x) stamp(x + style.size, y + style.size);
  };
  const int rowCount = static_cast<int>(rows.size());
  for (int y = 0; y < rowCount; ++y) {
    const RowSpan row = rows[y];
    if (row.empty()) continue;
    stamp(row.left + style.size, y + style.size);
    stamp(row.right + style.size, y + style.size);
    for (int n : {y - 1, y + 1}) {
      const RowSpan next = n >= 0 && n < rowCount ? rows[n] : kEmptyRow;
      if (next.empty()) {
        stampRange(row.left, row.right, y);
        continue;
      }
      stampRange(row.left, std::min(row.right, next.left - 1), y);
      stampRange(std::max(row.left, next.right + 1), row.right, y);
    }
    for (int x = row.left + 1; x < row.right; ++x) raise(x + style.size, y + style.size, style.darkness);
  }
  // Nothing under the window itself: it lies offset back from the picture.
  for (int y = 0; y < static_cast<int>(windowRows.size()); ++y) {
    if (windowRows[y].empty()) continue;
    const int py = y + style.size - style.yOffset;
    if (py < 0 || py >= h) continue;
    for (int x = windowRows[y].left; x <= windowRows[y].right; ++x) {
      const int px = x + style.size - style.xOffset;
      if (px >= 0 && px < w) alpha[static_cast<size_t>(py) * w + px] = 0;
    }
  }

  picture->width = w;
  picture->height = h;
  picture->pixels.resize(alpha.size());
  for (size_t i = 0; i < alpha.size(); ++i) picture->pixels[i] = Premultiplied(style.colour, alpha[i]);
  return true;
}

}  // namespace quillon
