/*
 * Turns a bitmap into a region by scanning each pixel row for runs that are not the transparent
 * colour and uniting a one-pixel-high rectangle for each run. RegionBuilder gathers the rectangles
 * in one fixed buffer. Each time the buffer fills, and once more at Finish, it builds a region
 * from that block with ExtCreateRegion and ORs it into the running result.
 */
#include "bitmap_region.h"

#include <vector>

namespace quillon {
namespace {

// Rectangles are handed to ExtCreateRegion in blocks of this many.
constexpr DWORD kRectsPerBlock = 2000;

class RegionBuilder {
 public:
  RegionBuilder() : m_region(::CreateRectRgn(0, 0, 0, 0)) {
    // The buffer holds the RGNDATA header followed by room for one block of rectangles; Add writes
    // after the header, and Flush fills the header in.
    m_data.resize(sizeof(RGNDATAHEADER) + sizeof(RECT) * kRectsPerBlock);
  }

  void Add(int left, int top, int right, int bottom) {
    RECT* rects = reinterpret_cast<RECT*>(m_data.data() + sizeof(RGNDATAHEADER));
    ::SetRect(&rects[m_count++], left, top, right, bottom);
    // Flushing as soon as the block is full keeps m_count within the buffer's room.
    if (m_count == kRectsPerBlock) Flush();
  }

  UniqueRegion Finish() {
    Flush();
    return std::move(m_region);
  }

 private:
  void Flush() {
    // An empty block is skipped, and so is every block when the starting region could not be
    // created.
    if (m_count == 0 || !m_region) return;
    auto* header = reinterpret_cast<RGNDATAHEADER*>(m_data.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = m_count;
    header->nRgnSize = 0;
    ::SetRectEmpty(&header->rcBound);
    UniqueRegion block(::ExtCreateRegion(nullptr, static_cast<DWORD>(sizeof(RGNDATAHEADER) + sizeof(RECT) * m_count),
                                         reinterpret_cast<const RGNDATA*>(m_data.data())));
    if (block) ::CombineRgn(m_region.get(), m_region.get(), block.get(), RGN_OR);
    m_count = 0;
  }

  UniqueRegion m_region;
  std::vector<BYTE> m_data;
  DWORD m_count = 0;
};

}  // namespace

UniqueRegion CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent) {
  BITMAP info = {};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info)) return UniqueRegion(::CreateRectRgn(0, 0, 0, 0));
  const int width = info.bmWidth;
  const int height = info.bmHeight;

  // 32-bit bottom-up copy of the pixels: row 0 of the buffer is the picture's
  // bottom row.
  BITMAPINFO request = {};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = width;
  request.bmiHeader.biHeight = height;
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
  UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
  if (!dc || ::GetDIBits(dc.get(), bitmap, 0, height, pixels.data(), &request, DIB_RGB_COLORS) == 0) {
    return UniqueRegion(::CreateRectRgn(0, 0, 0, 0));
  }

  // GetDIBits gives 32-bit pixels with blue in the low byte while a COLORREF has red there, so the
  // key is reordered to match; RGB(255, 128, 0) becomes 0xFF8000. The compare masks off the top
  // byte.
  const DWORD key = (GetRValue(transparent) << 16) | (GetGValue(transparent) << 8) | GetBValue(transparent);
  RegionBuilder builder;
  for (int row = 0; row < height; ++row) {
    const DWORD* line = pixels.data() + static_cast<size_t>(row) * width;
    // Buffer rows run bottom-up, so buffer row 0 is picture row height - 1.
    const int y = height - 1 - row;
    int x = 0;
    while (x < width) {
      while (x < width && (line[x] & 0xFFFFFF) == key) ++x;
      const int start = x;
      while (x < width && (line[x] & 0xFFFFFF) != key) ++x;
      if (x > start) builder.Add(start, y, x, y + 1);
    }
  }
  return builder.Finish();
}

}  // namespace quillon
