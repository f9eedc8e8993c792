/*
 * Keeps a soft drop shadow behind a shaped parent window by owning a layered, click-through popup
 * and repainting its per-pixel alpha picture from the parent's window region. Initialize must run
 * first; without UpdateLayeredWindow every later call returns without effect. Create ties one
 * shadow to one parent in the shared Shadows map and works out the starting status bits.
 * OnParentMessage then drives everything: moves only reposition, size and show changes go through
 * ShowShadow or HideShadow, and Redraw renders the picture through RenderShadow and pushes it with
 * UpdateLayeredWindow.
 */
#include "wnd_shadow.h"

#include <cstring>

#include "gdi_handles.h"

namespace {

constexpr UINT kClassStyle = CS_HREDRAW | CS_VREDRAW;
constexpr INT_PTR kBackgroundColourIndex = 6;

}  // namespace

// Shared by every shadow; left null when USER32 lacks the function, which makes Create and Redraw
// return at once.
CWndShadow::UpdateLayeredWindowFn CWndShadow::s_updateLayeredWindow = nullptr;
HINSTANCE CWndShadow::s_instance = nullptr;

// Function-local static, built on first use; holds at most one shadow per parent and is kept in
// step by Create and the destructor.
std::map<HWND, CWndShadow*>& CWndShadow::Shadows() {
  static std::map<HWND, CWndShadow*> shadows;
  return shadows;
}

// The function is looked up at run time instead of being linked, so a missing export only makes
// Initialize return false.
bool CWndShadow::Initialize(HINSTANCE instance) {
  HMODULE user32 = ::GetModuleHandleW(L"USER32.DLL");
  s_updateLayeredWindow =
      user32 ? reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void*>(::GetProcAddress(user32, "UpdateLayeredWindow")))
             : nullptr;
  if (s_updateLayeredWindow == nullptr) return false;
  s_instance = instance;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = kClassStyle;
  // No drawing of its own is needed, because a layered window updated through UpdateLayeredWindow
  // shows only the picture it was given.
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(kBackgroundColourIndex);
  wc.lpszClassName = kClassName;
  // A class left registered by an earlier start of the same module is as good.
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Removes the map entry; the window itself goes with m_window.
CWndShadow::~CWndShadow() {
  if (m_parent) Shadows().erase(m_parent);
}

// Calling Create again moves the shadow to a new parent: the old map entry is dropped before the
// new one is added.
void CWndShadow::Create(HWND parent) {
  if (s_updateLayeredWindow == nullptr || parent == nullptr) return;
  if (m_parent) Shadows().erase(m_parent);
  m_parent = parent;
  Shadows()[parent] = this;
  // WS_EX_TRANSPARENT lets clicks fall through to what lies below. The window starts with zero
  // size until Redraw gives it a size through SetWindowPos.
  m_window.reset(::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kClassName, nullptr, WS_POPUP, CW_USEDEFAULT, 0,
                                   CW_USEDEFAULT, 0, parent, nullptr, s_instance, nullptr));
  if (!m_window) return;

  // A hidden parent leaves only kEnabled, and the shadow waits for WM_SHOWWINDOW. A minimised or
  // maximised parent counts as visible, but the shadow stays hidden until a restoring WM_SIZE. Any
  // other parent gets its shadow at once.
  const LONG_PTR style = ::GetWindowLongPtrW(parent, GWL_STYLE);
  if (!(style & WS_VISIBLE)) {
    m_status = kEnabled;
  } else if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    m_status = kEnabled | kParentVisible;
  } else {
    m_status = kEnabled | kParentVisible;
    ShowShadow();
  }
  m_parentProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(parent, GWLP_WNDPROC));
}

// Each setter only stores the value while the shadow is hidden, because ShowShadow redraws with
// the current style anyway.
void CWndShadow::SetDarkness(BYTE darkness) {
  m_style.darkness = darkness;
  if (visible()) Redraw();
}

void CWndShadow::SetSharpness(BYTE sharpness) {
  m_style.sharpness = sharpness;
  if (visible()) Redraw();
}

void CWndShadow::SetSize(signed char size) {
  m_style.size = size;
  if (visible()) Redraw();
}

void CWndShadow::SetPosition(signed char x, signed char y) {
  m_style.xOffset = x;
  m_style.yOffset = y;
  if (visible()) Redraw();
}

void CWndShadow::SetColor(COLORREF colour) {
  m_style.colour = colour;
  if (visible()) Redraw();
}

void CWndShadow::OnParentMessage(UINT message, WPARAM wParam, LPARAM) {
  // Nothing happens before a successful Create, or after WM_DESTROY clears m_status.
  if (!(m_status & kEnabled) || !m_window) return;
  switch (message) {
    case WM_MOVE:
      // A move keeps the picture, so only the position changes.
      if (visible()) Move();
      break;
    case WM_SIZE:
      // Any other WM_SIZE kind, such as a restore, brings the shadow back only if the parent is
      // showing.
      if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) {
        HideShadow();
      } else if (m_status & kParentVisible) {
        ShowShadow();  // a new size is a new picture
      }
      break;
    case WM_EXITSIZEMOVE:
      if (visible()) Redraw();
      break;
    case WM_SHOWWINDOW:
      if (wParam) {
        m_status |= kParentVisible;
        // A parent shown while minimised or maximised only records kParentVisible; the shadow
        // appears on its next restoring WM_SIZE.
        if (!::IsIconic(m_parent) && !::IsZoomed(m_parent)) ShowShadow();
      } else {
        m_status &= ~kParentVisible;
        HideShadow();
      }
      break;
    case WM_DESTROY:
      // The system would destroy the owned window with its owner anyway;
      // the handle must not outlive it.
      m_window.reset();
      m_status = 0;
      break;
    default:
      break;
  }
}

void CWndShadow::ShowShadow() {
  // The picture is drawn before the window is shown, so a stale picture is never visible;
  // SW_SHOWNA leaves activation with the parent.
  m_status |= kVisible;
  Redraw();
  ::ShowWindow(m_window.get(), SW_SHOWNA);
}

void CWndShadow::HideShadow() {
  m_status &= ~kVisible;
  ::ShowWindow(m_window.get(), SW_HIDE);
}

// The shadow's top-left sits at the parent's corner plus the offset minus the size. For example, a
// parent at (100,100) with offset (3,3) and size 5 puts it at (98,98).
void CWndShadow::Move() {
  RECT r;
  if (!::GetWindowRect(m_parent, &r)) return;
  ::SetWindowPos(m_window.get(), nullptr, r.left + m_style.xOffset - m_style.size,
                 r.top + m_style.yOffset - m_style.size, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOREDRAW);
}

void CWndShadow::Redraw() {
  if (!m_window || s_updateLayeredWindow == nullptr) return;
  RECT r;
  if (!::GetWindowRect(m_parent, &r)) return;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;

  // The region starts empty; GetWindowRgn copies the parent's shape into it. ERROR, meaning no
  // region is set, or an empty region falls back to the full window rectangle.
  kd::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
  if (!region) return;
  const int kind = ::GetWindowRgn(m_parent, region.get());
  if (kind == ERROR || kind == NULLREGION) region.reset(::CreateRectRgn(0, 0, width, height));
  if (!region) return;

  quillon::ShadowPicture picture;
  // When rendering fails, the window is hidden instead of keeping an outdated picture.
  if (!quillon::RenderShadow(quillon::RegionRowSpans(region.get(), width, height), width, m_style, &picture)) {
    ::ShowWindow(m_window.get(), SW_HIDE);
    return;
  }

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = picture.width;
  // A negative height makes the DIB top-down, so the first row in memory is the top row on screen.
  info.bmiHeader.biHeight = -picture.height;  // top-down, as the picture is
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  kd::WindowDc screen(nullptr);
  kd::UniqueBitmap bitmap(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  kd::UniqueMemoryDc memory(::CreateCompatibleDC(screen.get()));
  if (!bitmap || !memory || bits == nullptr) return;
  std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(picture.pixels[0]));
  kd::ScopedSelect select(memory.get(), bitmap.get());

  POINT destination = {r.left + m_style.xOffset - m_style.size, r.top + m_style.yOffset - m_style.size};
  SIZE size = {picture.width, picture.height};
  POINT source = {0, 0};
  // A constant alpha of 255 leaves the per-pixel alpha alone to decide the blend.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::SetWindowPos(m_window.get(), nullptr, destination.x, destination.y, size.cx, size.cy,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOREDRAW);
  // The window is sized to the picture just before it, so position, size and content change
  // together.
  s_updateLayeredWindow(m_window.get(), screen.get(), &destination, &size, memory.get(), &source, 0, &blend,
                        ULW_ALPHA);
}
