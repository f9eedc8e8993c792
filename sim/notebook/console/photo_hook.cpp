// nb_photo.dll: photographs a top-level window of its own process, as a
// person would see it on the desktop, into a PNG. notebook.exe loads it into
// the window's process with a message hook (photo_request.h). The window
// paints itself into a 32-bit DIB (PrintWindow), its children over it;
// its window region, colour key and constant alpha are applied as the
// desktop composes them, and the layered windows it owns (a drop shadow,
// say) are laid over it with their per-pixel alpha. The picture shows the
// window on a plain desktop colour with a margin around it.
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com_ptr.h"
#include "gdi_handles.h"
#include "photo_request.h"
#include "unique_handle.h"

namespace {

constexpr int kMargin = 16;
constexpr COLORREF kDesktop = RGB(58, 110, 165);

struct Canvas {
  RECT bounds;  // screen coordinates
  int width;
  int height;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top-down

  // Blends a straight colour of alpha a (0..255) at screen point (x, y).
  void Blend(int x, int y, uint32_t rgb, unsigned a) {
    const int cx = x - bounds.left;
    const int cy = y - bounds.top;
    if (cx < 0 || cy < 0 || cx >= width || cy >= height || a == 0) return;
    uint32_t& d = pixels[static_cast<size_t>(cy) * width + cx];
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const unsigned s = (rgb >> shift) & 0xFF;
      const unsigned t = (d >> shift) & 0xFF;
      out |= ((s * a + t * (255 - a)) / 255) << shift;
    }
    d = out;
  }
  // Lays a premultiplied pixel of alpha a over the canvas.
  void Over(int x, int y, uint32_t premultiplied, unsigned a) {
    const int cx = x - bounds.left;
    const int cy = y - bounds.top;
    if (cx < 0 || cy < 0 || cx >= width || cy >= height || a == 0) return;
    uint32_t& d = pixels[static_cast<size_t>(cy) * width + cx];
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const unsigned s = (premultiplied >> shift) & 0xFF;
      const unsigned t = (d >> shift) & 0xFF;
      out |= std::min(255u, s + t * (255 - a) / 255) << shift;
    }
    d = out;
  }
};

// Lets the visible children of parent draw themselves over what lies under
// them in dc (the parent's window coordinates), bottom of the z-order
// first, as the desktop shows them; Wine's WM_PRINT leaves children out.
// Each child draws into a bitmap of its own size, as its painting expects
// its client area to start at the device origin.
void PrintChildren(HWND parent, HDC dc) {
  std::vector<HWND> children;
  for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  RECT parentRect;
  ::GetWindowRect(parent, &parentRect);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!::IsWindowVisible(*it)) continue;
    RECT r;
    ::GetWindowRect(*it, &r);
    ::OffsetRect(&r, -parentRect.left, -parentRect.top);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0) continue;
    kd::UniqueBitmap bitmap(::CreateCompatibleBitmap(dc, width, height));
    kd::UniqueMemoryDc childDc(::CreateCompatibleDC(dc));
    if (!bitmap || !childDc) continue;
    kd::ScopedSelect select(childDc.get(), bitmap.get());
    ::BitBlt(childDc.get(), 0, 0, width, height, dc, r.left, r.top, SRCCOPY);
    ::SendMessageW(*it, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(childDc.get()), PRF_CLIENT);
    PrintChildren(*it, childDc.get());
    ::BitBlt(dc, r.left, r.top, width, height, childDc.get(), 0, 0, SRCCOPY);
  }
}

// A window's pixels, top-down BGRA, as it draws them into a DIB or as its
// DC holds them.
bool Capture(HWND window, int width, int height, bool printWindow, std::vector<uint32_t>* pixels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  kd::WindowDc screen(nullptr);
  kd::UniqueBitmap dib(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  kd::UniqueMemoryDc memory(::CreateCompatibleDC(screen.get()));
  if (!dib || !memory || bits == nullptr) return false;
  {
    kd::ScopedSelect select(memory.get(), dib.get());
    bool ok = false;
    if (printWindow) {
      ok = ::PrintWindow(window, memory.get(), 0) != FALSE;
      if (ok) PrintChildren(window, memory.get());
    } else {
      HDC source = ::GetWindowDC(window);
      ok = source && ::BitBlt(memory.get(), 0, 0, width, height, source, 0, 0, SRCCOPY);
      if (source) ::ReleaseDC(window, source);
    }
    if (!ok) return false;
    ::GdiFlush();
  }
  const auto* p = static_cast<const uint32_t*>(bits);
  pixels->assign(p, p + static_cast<size_t>(width) * height);
  return true;
}

// The window's own pixels: inside its region, not of its colour key, at its
// constant alpha.
bool ComposeWindow(HWND window, Canvas* canvas) {
  RECT r;
  ::GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  std::vector<uint32_t> pixels;
  if (!Capture(window, width, height, true, &pixels)) return false;

  kd::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
  const int kind = ::GetWindowRgn(window, region.get());
  const bool shaped = kind != ERROR && kind != NULLREGION;
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD flags = 0;
  const bool layered = (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
  if (!layered || !::GetLayeredWindowAttributes(window, &key, &alpha, &flags)) flags = 0;
  const uint32_t keyPixel = (uint32_t{GetRValue(key)} << 16) | (uint32_t{GetGValue(key)} << 8) | GetBValue(key);
  const unsigned a = (flags & LWA_ALPHA) ? alpha : 255;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x] & 0x00FFFFFF;
      if (shaped && !::PtInRegion(region.get(), x, y)) continue;
      if ((flags & LWA_COLORKEY) && p == keyPixel) continue;
      canvas->Blend(r.left + x, r.top + y, p, a);
    }
  }
  return true;
}

// A layered window drawn with UpdateLayeredWindow: its pixels carry their
// own (premultiplied) alpha.
bool ComposeLayered(HWND window, Canvas* canvas) {
  RECT r;
  ::GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  std::vector<uint32_t> pixels;
  if (!Capture(window, width, height, false, &pixels)) return false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      canvas->Over(r.left + x, r.top + y, p & 0x00FFFFFF, p >> 24);
    }
  }
  return true;
}

struct Owned {
  HWND owner;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectOwned(HWND window, LPARAM param) {
  auto* owned = reinterpret_cast<Owned*>(param);
  if (::GetWindow(window, GW_OWNER) == owned->owner && ::IsWindowVisible(window) &&
      (::GetWindowLongW(window, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) ==
          (WS_EX_LAYERED | WS_EX_TRANSPARENT)) {
    owned->windows.push_back(window);
  }
  return TRUE;
}

HRESULT WritePng(const std::wstring& path, const Canvas& canvas) {
  kd::ComApartment com;
  kd::ComPtr<IWICImagingFactory> factory;
  HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(factory.GetAddressOf()));
  kd::ComPtr<IWICStream> stream;
  kd::ComPtr<IWICBitmapEncoder> encoder;
  kd::ComPtr<IWICBitmapFrameEncode> frame;
  if (SUCCEEDED(hr)) hr = factory->CreateStream(stream.GetAddressOf());
  if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
  if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.GetAddressOf());
  if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.GetAddressOf(), nullptr);
  if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
  if (SUCCEEDED(hr)) hr = frame->SetSize(canvas.width, canvas.height);
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
  if (SUCCEEDED(hr) && format != GUID_WICPixelFormat32bppBGRA) hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  std::vector<uint32_t> opaque(canvas.pixels.size());
  std::transform(canvas.pixels.begin(), canvas.pixels.end(), opaque.begin(),
                 [](uint32_t p) { return p | 0xFF000000u; });
  const UINT stride = static_cast<UINT>(canvas.width) * 4;
  if (SUCCEEDED(hr)) {
    hr = frame->WritePixels(canvas.height, stride, stride * canvas.height, reinterpret_cast<BYTE*>(opaque.data()));
  }
  if (SUCCEEDED(hr)) hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  return hr;
}

HRESULT Photograph(notebook::photo::Request* request) {
  HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(request->window));
  Owned owned{window, {}};
  ::EnumWindows(CollectOwned, reinterpret_cast<LPARAM>(&owned));

  Canvas canvas;
  ::GetWindowRect(window, &canvas.bounds);
  for (HWND w : owned.windows) {
    RECT r;
    ::GetWindowRect(w, &r);
    ::UnionRect(&canvas.bounds, &canvas.bounds, &r);
  }
  ::InflateRect(&canvas.bounds, kMargin, kMargin);
  canvas.width = canvas.bounds.right - canvas.bounds.left;
  canvas.height = canvas.bounds.bottom - canvas.bounds.top;
  const uint32_t desktop =
      (uint32_t{GetRValue(kDesktop)} << 16) | (uint32_t{GetGValue(kDesktop)} << 8) | GetBValue(kDesktop);
  canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height, desktop);

  if (!ComposeWindow(window, &canvas)) return E_FAIL;
  // Owned windows lie above their owner.
  request->layered = static_cast<int>(owned.windows.size());
  request->layeredRead = 0;
  for (HWND w : owned.windows) request->layeredRead += ComposeLayered(w, &canvas) ? 1 : 0;
  request->width = canvas.width;
  request->height = canvas.height;
  return WritePng(request->path, canvas);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK PhotoHook(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT message = ::RegisterWindowMessageW(notebook::photo::kMessageName);
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == message) {
    kd::UniqueHandle mapping(::OpenFileMappingW(FILE_MAP_WRITE, FALSE, notebook::photo::kMappingName));
    void* view = mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(notebook::photo::Request))
                         : nullptr;
    if (view) {
      auto* request = static_cast<notebook::photo::Request*>(view);
      if (request->window == reinterpret_cast<UINT_PTR>(msg->hwnd)) request->result = Photograph(request);
      ::UnmapViewOfFile(view);
    }
    kd::UniqueHandle done(::OpenEventW(EVENT_MODIFY_STATE, FALSE, notebook::photo::kDoneEventName));
    if (done) ::SetEvent(done.get());
    msg->message = WM_NULL;  // nobody else takes it
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
