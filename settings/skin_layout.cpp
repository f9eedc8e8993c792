/*
 * Holds the fixed client-pixel layout of the dialog's controls and builds the window's shaped
 * region from the background bitmap. PlaceControls moves each listed control. RegionFromBitmap
 * reads the bitmap as top-down 32-bit pixels, and ShapeRects turns each row's runs of non-key
 * pixels into rectangles one pixel high. Those rectangles become a single region in one call.
 */
#include "skin_layout.h"

#include <cstring>

#include "gdi_handles.h"
#include "resource.h"

namespace quillon {

// Built once, on the first call. Some pairs overlap, such as the overclock and downclock lists and
// the custom rows of modes 3 and 4; ShownRows ties the members of each pair to different modes.
const std::vector<ControlPlace>& ControlPlaces() {
  static const std::vector<ControlPlace> places = {
    {IDC_MINIMIZE, 710, 0, 32, 18},
    {IDC_CLOSE, 742, 0, 32, 18},
    {IDC_BATTERY_LINE, 200, 46, 400, 20},
    {IDC_MODE1, 47, 62, 155, 156},
    {IDC_MODE2, 226, 62, 155, 156},
    {IDC_MODE3, 407, 62, 155, 156},
    {IDC_MODE4, 587, 62, 155, 156},
    {IDC_PAGE_BATTERY, 20, 247, 220, 20},
    {IDC_PAGE_MAINS, 240, 247, 220, 20},
    {IDC_ADVANCED, 550, 247, 220, 20},
    {IDC_LABEL_PAGE_BATTERY, 42, 248, 196, 18},
    {IDC_LABEL_PAGE_MAINS, 262, 248, 196, 18},
    {IDC_LABEL_ADVANCED, 574, 248, 194, 18},  // right of the gear the button shows
    {IDC_GROUP_DEVICES, 28, 280, 235, 24},
    {IDC_GROUP_PROCESSOR, 280, 280, 235, 24},
    {IDC_GROUP_MISCELLANEOUS, 535, 280, 235, 24},
    {IDC_ENABLE_ALL, 40, 423, 105, 20},
    {IDC_DISABLE_ALL, 150, 423, 105, 20},
    {IDC_LABEL_DEVICES, 37, 305, 230, 15},
    {IDC_OC_LIST, 30, 455, 226, 162},
    {IDC_DC_LIST, 30, 455, 226, 162},
    {IDC_LABEL_OC_LIST, 37, 440, 230, 15},
    {IDC_LABEL_DC_LIST, 37, 440, 230, 15},
    {IDC_ZENTHRA, 100, 493, 113, 21},
    {IDC_OSTREL, 192, 493, 113, 21},
    {IDC_LABEL_ZENTHRA, 16, 493, 82, 21},
    {IDC_LABEL_OSTREL, 20, 493, 170, 21},
    {IDC_CPU_CONTROL, 284, 320, 226, 162},
    {IDC_LABEL_CPU_CONTROL, 284, 305, 226, 15},
    {IDC_MAX_CPU, 279, 365, 231, 23},
    {IDC_LABEL_MAX_CPU, 284, 350, 226, 15},
    {IDC_MIN_CPU, 279, 410, 231, 23},
    {IDC_LABEL_MIN_CPU, 284, 395, 226, 15},
    {IDC_SLEEP_AFTER, 538, 320, 106, 162},
    {IDC_HIBERNATE_AFTER, 658, 320, 106, 162},
    {IDC_HDD_OFF, 538, 365, 106, 162},
    {IDC_DISPLAY_OFF, 658, 365, 106, 162},
    {IDC_LABEL_SLEEP_AFTER, 538, 305, 116, 15},
    {IDC_LABEL_HIBERNATE_AFTER, 658, 305, 116, 15},
    {IDC_LABEL_HDD_OFF, 538, 350, 116, 15},
    {IDC_LABEL_DISPLAY_OFF, 658, 350, 116, 15},
    {IDC_BRIGHTNESS, 533, 410, 231, 23},
    {IDC_LABEL_BRIGHTNESS, 538, 395, 226, 15},
    {IDC_BATTERY_DESKTOP, 538, 455, 106, 162},
    {IDC_HIDE_ICONS, 538, 455, 106, 162},
    {IDC_HIDE_SIDEBAR, 658, 455, 106, 162},
    {IDC_PRESENTATION, 658, 455, 106, 162},
    {IDC_LABEL_BATTERY_DESKTOP, 538, 440, 116, 15},
    {IDC_LABEL_HIDE_ICONS, 538, 440, 116, 15},
    {IDC_LABEL_HIDE_SIDEBAR, 658, 440, 116, 15},
    {IDC_LABEL_PRESENTATION, 658, 440, 116, 15},
    {IDOK, 424, 493, 116, 30},
    {IDCANCEL, 544, 493, 116, 30},
    {IDC_SAVE, 664, 493, 116, 30},
  };
  return places;
}

void PlaceControls(HWND dialog) {
  for (const ControlPlace& p : ControlPlaces()) {
    // Ids the dialog lacks are skipped.
    HWND control = ::GetDlgItem(dialog, p.id);
    if (control) {
      ::SetWindowPos(control, nullptr, p.x, p.y, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

std::vector<RECT> ShapeRects(const uint32_t* pixels, int width, int height, COLORREF key) {
  // A COLORREF is 0x00BBGGRR while the pixels are 0x00RRGGBB, so the channels are reordered:
  // RGB(1, 2, 3) is 0x00030201 and becomes 0x00010203.
  const uint32_t keyPixel = (uint32_t{GetRValue(key)} << 16) | (uint32_t{GetGValue(key)} << 8) | GetBValue(key);
  std::vector<RECT> rects;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * width;
    int x = 0;
    while (x < width) {
      while (x < width && (row[x] & 0x00FFFFFF) == keyPixel) ++x;
      const int start = x;
      while (x < width && (row[x] & 0x00FFFFFF) != keyPixel) ++x;
      // With width 5, a row of key, A, A, key, B gives {1, y, 3, y+1} and {4, y, 5, y+1}. An
      // all-key row gives none, because start equals x at the end.
      if (x > start) rects.push_back(RECT{start, y, x, y + 1});
    }
  }
  return rects;
}

HRGN RegionFromBitmap(HBITMAP bitmap, COLORREF key) {
  BITMAP info = {};
  if (::GetObjectW(bitmap, sizeof(info), &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) return nullptr;
  const int width = info.bmWidth;
  const int height = info.bmHeight;

  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = width;
  // A negative height asks GetDIBits for top-down rows, so row 0 of the buffer is the picture's
  // top row, as ShapeRects expects. 32-bit BI_RGB pixels read as little-endian uint32 values have
  // the 0x00RRGGBB layout that ShapeRects masks.
  format.bmiHeader.biHeight = -height;  // top-down
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  {
    kd::WindowDc screen(nullptr);
    // GetDIBits returns the number of lines copied; anything short of the full height gives no
    // region.
    if (::GetDIBits(screen.get(), bitmap, 0, height, pixels.data(), &format, DIB_RGB_COLORS) != height) return nullptr;
  }

  const std::vector<RECT> rects = ShapeRects(pixels.data(), width, height, key);
  // One region from all rows at once rather than a union per run.
  std::vector<BYTE> buffer(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(rects.size());
  data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  // With no rectangles the result is an empty region; the bound always covers the whole bitmap.
  data->rdh.rcBound = RECT{0, 0, width, height};
  if (!rects.empty()) std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return ::ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data);
}

}  // namespace quillon
