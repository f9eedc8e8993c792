#include "masked_bitmap.h"

namespace quillon {

bool MaskedBitmap::Load(HINSTANCE instance, UINT id, bool withMask) {
  Reset();
  // A DIB section keeps the picture's own colours and can be written to.
  UniqueBitmap image(static_cast<HBITMAP>(
      ::LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!image) return false;
  BITMAP info = {};
  ::GetObjectW(image.get(), sizeof(info), &info);
  const SIZE size = {info.bmWidth, info.bmHeight};

  if (withMask) {
    UniqueBitmap mask(::CreateBitmap(size.cx, size.cy, 1, 1, nullptr));
    UniqueMemoryDc imageDc(::CreateCompatibleDC(nullptr));
    UniqueMemoryDc maskDc(::CreateCompatibleDC(nullptr));
    if (!mask || !imageDc || !maskDc) return false;
    SelectedObject selectImage(imageDc.get(), image.get());
    SelectedObject selectMask(maskDc.get(), mask.get());
    // Colour to monochrome: pixels of the background colour become 1.
    ::SetBkColor(imageDc.get(), kSkinTransparent);
    ::BitBlt(maskDc.get(), 0, 0, size.cx, size.cy, imageDc.get(), 0, 0, SRCCOPY);
    // Monochrome to colour: 1 becomes the background colour (black), 0 the
    // text colour (white); ANDed in, it blackens the transparent pixels.
    ::SetBkColor(imageDc.get(), RGB(0, 0, 0));
    ::SetTextColor(imageDc.get(), RGB(255, 255, 255));
    ::BitBlt(imageDc.get(), 0, 0, size.cx, size.cy, maskDc.get(), 0, 0, SRCAND);
    m_mask = std::move(mask);
  }
  m_image = std::move(image);
  m_size = size;
  return true;
}

void MaskedBitmap::Reset() noexcept {
  m_mask.reset();
  m_image.reset();
  m_size = {};
}

void MaskedBitmap::Draw(HDC dc, int x, int y) const { DrawStretched(dc, x, y, m_size.cx, m_size.cy); }

void MaskedBitmap::DrawStretched(HDC dc, int x, int y, int width, int height) const {
  if (!m_image || width <= 0 || height <= 0) return;
  UniqueMemoryDc source(::CreateCompatibleDC(dc));
  if (!source) return;
  SavedDcState state(dc);
  ::SetStretchBltMode(dc, COLORONCOLOR);
  if (m_mask) {
    // Mask ANDed in (1 = keep what is there), then the image ORed in.
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::SetTextColor(dc, RGB(0, 0, 0));
    SelectedObject selectMask(source.get(), m_mask.get());
    ::StretchBlt(dc, x, y, width, height, source.get(), 0, 0, m_size.cx, m_size.cy, SRCAND);
  }
  SelectedObject selectImage(source.get(), m_image.get());
  ::StretchBlt(dc, x, y, width, height, source.get(), 0, 0, m_size.cx, m_size.cy, m_mask ? SRCPAINT : SRCCOPY);
}

}  // namespace quillon
