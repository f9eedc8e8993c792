/*
 * Captures a window's client area, with its visible children drawn on top, into a top-down 32-bit
 * pixel buffer, and writes such a buffer to a PNG file through WIC. PhotographWindow sizes a DIB
 * section to the client rectangle and asks the window to print its client area into it. It then
 * composites each visible child, lowest in the z-order first, so later children cover earlier
 * ones. The pixels are copied out of the DIB's memory into the Photo. At reads one pixel back as a
 * COLORREF, and SavePng encodes a whole Photo.
 */
#include "window_photo.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>

#include "gdi_objects.h"

using Microsoft::WRL::ComPtr;

namespace controls_test {

COLORREF Photo::At(int x, int y) const {
  // Row-major lookup: at width 100, the pixel (3, 2) is element 2 * 100 + 3 = 203.
  const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
  // Unpacks 0x00RRGGBB, so 0x00112233 becomes RGB(0x11, 0x22, 0x33); the top byte is ignored.
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

Photo PhotographWindow(HWND window) {
  Photo photo;
  RECT client;
  ::GetClientRect(window, &client);
  // A client rectangle always starts at (0, 0), so right and bottom are the width and height.
  photo.width = client.right;
  photo.height = client.bottom;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = photo.width;
  // A negative height makes the DIB top-down, so row 0 in memory is the top row, as Photo's pixel
  // comment requires.
  info.bmiHeader.biHeight = -photo.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  quillon::UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
  quillon::UniqueBitmap dib(::CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // If the DIB cannot be made, the photo keeps its size but has no pixels.
  if (!dib) return photo;
  quillon::SelectedObject selectDib(dc.get(), dib.get());

  ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT | PRF_ERASEBKGND);
  // Children bottom of the z-order first. Each paints into a context of its
  // own size that starts from what lies beneath it (controls clip to their
  // client rectangle in device units, so a shifted origin would hide them).
  std::vector<HWND> children;
  // GW_CHILD yields the child at the top of the z-order and GW_HWNDNEXT walks downward, so the
  // reverse below makes the lowest child paint first and be covered by those above it.
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  std::reverse(children.begin(), children.end());
  for (HWND child : children) {
    // Hidden children are left out entirely, so the parent's own painting shows in their place.
    if (!::IsWindowVisible(child)) continue;
    RECT place;
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    // MapWindowPoints has already turned the screen rectangle into parent client coordinates; w
    // and h are the child's full window size.
    const int w = place.right - place.left;
    const int h = place.bottom - place.top;
    quillon::UniqueMemoryDc childDc(::CreateCompatibleDC(dc.get()));
    // The bitmap is made compatible with dc, which holds the 32-bit DIB, so the copies back and
    // forth keep one pixel format.
    quillon::UniqueBitmap childBitmap(::CreateCompatibleBitmap(dc.get(), w, h));
    quillon::SelectedObject selectChild(childDc.get(), childBitmap.get());
    ::BitBlt(childDc.get(), 0, 0, w, h, dc.get(), place.left, place.top, SRCCOPY);
    ::SendMessageW(child, WM_ERASEBKGND, reinterpret_cast<WPARAM>(childDc.get()), 0);
    ::SendMessageW(child, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(childDc.get()), PRF_CLIENT);
    ::BitBlt(dc.get(), place.left, place.top, w, h, childDc.get(), 0, 0, SRCCOPY);
  }
  ::GdiFlush();

  // This read comes after GdiFlush, so batched GDI drawing has reached the DIB's memory. The
  // vector takes its own copy of width * height pixels.
  const auto* source = static_cast<const uint32_t*>(bits);
  photo.pixels.assign(source, source + static_cast<size_t>(photo.width) * photo.height);
  return photo;
}

bool SavePng(const Photo& photo, const std::wstring& path) {
  // The pixels are copied first because the photo is const. Setting the top byte makes every pixel
  // opaque; under the BGRA format written below, the 0x00 top byte of Photo's layout would mean
  // fully transparent.
  std::vector<uint32_t> opaque(photo.pixels);
  for (uint32_t& p : opaque) p |= 0xFF000000u;

  ComPtr<IWICImagingFactory> factory;
  // Needs COM initialised on the calling thread; otherwise creation fails and the function returns
  // false.
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)))) {
    return false;
  }
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  // SetPixelFormat may replace the requested format with the nearest one it supports, so the chain
  // below also checks that the format came back unchanged before writing raw BGRA rows.
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  // Four bytes per pixel: a 100-pixel-wide photo has a 400-byte stride, and the buffer passed to
  // WritePixels is stride * height bytes.
  const UINT stride = static_cast<UINT>(photo.width) * 4;
  // The && chain stops at the first failing step and the function returns false. Both the frame
  // and the encoder must commit, in that order, for the file to be complete.
  return SUCCEEDED(factory->CreateStream(&stream)) &&
         SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
         SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
         SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
         SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
         SUCCEEDED(frame->SetSize(static_cast<UINT>(photo.width), static_cast<UINT>(photo.height))) &&
         SUCCEEDED(frame->SetPixelFormat(&format)) && format == GUID_WICPixelFormat32bppBGRA &&
         SUCCEEDED(frame->WritePixels(static_cast<UINT>(photo.height), stride, stride * photo.height,
                                      reinterpret_cast<BYTE*>(opaque.data()))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace controls_test
