#include "shadow_picture.h"

#include <gtest/gtest.h>

#include "gdi_handles.h"

namespace {

using quillon::RenderShadow;
using quillon::RowSpan;
using quillon::ShadowPicture;
using quillon::ShadowStyle;

// The settings dialog's shadow.
ShadowStyle DialogStyle() {
  ShadowStyle style;
  style.darkness = 100;
  style.sharpness = 5;
  style.size = 6;
  style.xOffset = 0;
  style.yOffset = 0;
  style.colour = RGB(100, 100, 100);
  return style;
}

std::vector<RowSpan> Rectangle(int width, int height) { return std::vector<RowSpan>(height, RowSpan{0, width - 1}); }

unsigned AlphaAt(const ShadowPicture& p, int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x] >> 24; }

TEST(ShadowKernel, SizeSixSharpnessFiveHasRadiusSixAndSolidOne) {
  const quillon::ShadowKernel kernel = quillon::MakeShadowKernel(DialogStyle());
  EXPECT_EQ(kernel.radius, 6);
  EXPECT_EQ(kernel.solid, 1);
  EXPECT_EQ(kernel.at(0, 0), 100);                  // inside the solid radius
  EXPECT_GT(kernel.at(6, 0), 0);                    // the soft edge reaches the radius
  EXPECT_LT(kernel.at(6, 0), kernel.at(3, 0));      // and fades towards it
  EXPECT_EQ(kernel.at(6, 6), 0);                    // beyond the radius: nothing
}

TEST(ShadowPicture, ReachesSixPixelsBeyondEveryEdgeAndSparesTheWindow) {
  const int w = 40;
  const int h = 30;
  ShadowPicture p;
  ASSERT_TRUE(RenderShadow(Rectangle(w, h), w, DialogStyle(), &p));
  ASSERT_EQ(p.width, w + 12);
  ASSERT_EQ(p.height, h + 12);
  // Middle of each side, on the picture's outermost pixel: still shadow.
  EXPECT_GT(AlphaAt(p, 0, p.height / 2), 0u);
  EXPECT_GT(AlphaAt(p, p.width - 1, p.height / 2), 0u);
  EXPECT_GT(AlphaAt(p, p.width / 2, 0), 0u);
  EXPECT_GT(AlphaAt(p, p.width / 2, p.height - 1), 0u);
  // Darker next to the window than at the far edge.
  EXPECT_GT(AlphaAt(p, 5, p.height / 2), AlphaAt(p, 0, p.height / 2));
  // The round corner stays clear.
  EXPECT_EQ(AlphaAt(p, 0, 0), 0u);
  // Nothing under the window itself.
  for (int y = 6; y < 6 + h; ++y) {
    for (int x = 6; x < 6 + w; ++x) ASSERT_EQ(p.pixels[static_cast<size_t>(y) * p.width + x], 0u) << x << "," << y;
  }
}

TEST(ShadowPicture, PixelsArePremultipliedByTheirAlpha) {
  ShadowStyle style = DialogStyle();
  style.colour = RGB(200, 100, 50);
  ShadowPicture p;
  ASSERT_TRUE(RenderShadow(Rectangle(20, 20), 20, style, &p));
  int seen = 0;
  for (uint32_t px : p.pixels) {
    const unsigned a = px >> 24;
    if (a == 0) {
      EXPECT_EQ(px, 0u);
      continue;
    }
    ++seen;
    EXPECT_EQ((px >> 16) & 0xFF, 200 * a / 255);
    EXPECT_EQ((px >> 8) & 0xFF, 100 * a / 255);
    EXPECT_EQ(px & 0xFF, 50 * a / 255);
  }
  EXPECT_GT(seen, 0);
}

TEST(ShadowPicture, AnOffsetShadowShowsOnItsSideOnly) {
  ShadowStyle style = DialogStyle();
  style.size = 0;
  style.xOffset = 5;
  style.yOffset = 5;
  ShadowPicture p;
  ASSERT_TRUE(RenderShadow(Rectangle(30, 30), 30, style, &p));
  ASSERT_EQ(p.width, 30);
  // The picture sits 5 pixels right and down: its top-left part lies under
  // the window, its bottom-right part beyond it.
  EXPECT_EQ(AlphaAt(p, 2, 2), 0u);
  EXPECT_GT(AlphaAt(p, 27, 27), 0u);
}

TEST(ShadowPicture, AWindowTooLargeToAddressGetsNoShadow) {
  // 60000 rows of 60000 pixels would overflow 32-bit pixel arithmetic.
  ShadowPicture p;
  EXPECT_FALSE(RenderShadow(Rectangle(60000, 60000), 60000, DialogStyle(), &p));
  EXPECT_TRUE(p.pixels.empty());
  EXPECT_FALSE(RenderShadow({}, 10, DialogStyle(), &p));
}

TEST(RegionRowSpans, GivesFirstAndLastPixelOfEachRow) {
  // An L: rows 0-4 span 0..9, rows 5-9 span 0..3.
  kd::UniqueRegion top(CreateRectRgn(0, 0, 10, 5));
  kd::UniqueRegion foot(CreateRectRgn(0, 5, 4, 10));
  kd::UniqueRegion shape(CreateRectRgn(0, 0, 0, 0));
  CombineRgn(shape.get(), top.get(), foot.get(), RGN_OR);
  const std::vector<RowSpan> rows = quillon::RegionRowSpans(shape.get(), 10, 12);
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0].left, 0);
  EXPECT_EQ(rows[0].right, 9);
  EXPECT_EQ(rows[7].right, 3);
  EXPECT_TRUE(rows[11].empty());
}

}  // namespace
