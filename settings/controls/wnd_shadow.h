// CWndShadow: a soft drop shadow behind a borderless, shaped window. The
// shadow is a layered, click-through window owned by the parent, whose
// per-pixel alpha picture comes from the parent's window region. The parent
// passes its move, size, show and destroy messages on, so the shadow
// follows it.
#pragma once

#include <windows.h>

#include <map>

#include "shadow_picture.h"
#include "unique_handle.h"

class CWndShadow {
 public:
  CWndShadow() = default;
  ~CWndShadow();
  CWndShadow(const CWndShadow&) = delete;
  CWndShadow& operator=(const CWndShadow&) = delete;

  // At program start: finds UpdateLayeredWindow in USER32 and, when it is
  // there, registers the "LorrelShadowWnd" class. False without it; then
  // no shadow is ever drawn.
  static bool Initialize(HINSTANCE instance);

  // Attaches the shadow to parent; shown at once when the parent is.
  void Create(HWND parent);

  void SetDarkness(BYTE darkness);
  void SetSharpness(BYTE sharpness);
  void SetSize(signed char size);
  void SetPosition(signed char x, signed char y);
  void SetColor(COLORREF colour);

  // The parent's WM_MOVE, WM_SIZE, WM_SHOWWINDOW, WM_EXITSIZEMOVE and
  // WM_DESTROY.
  void OnParentMessage(UINT message, WPARAM wParam, LPARAM lParam);

  HWND window() const { return m_window.get(); }
  bool visible() const { return (m_status & kVisible) != 0; }

  static constexpr wchar_t kClassName[] = L"LorrelShadowWnd";

 private:
  enum Status : BYTE { kEnabled = 1, kVisible = 2, kParentVisible = 4 };

  void Redraw();
  void ShowShadow();
  void HideShadow();
  void Move();

  using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                              BLENDFUNCTION*, DWORD);
  static UpdateLayeredWindowFn s_updateLayeredWindow;
  static HINSTANCE s_instance;
  static std::map<HWND, CWndShadow*>& Shadows();

  HWND m_parent = nullptr;
  kd::UniqueHwnd m_window;
  BYTE m_status = 0;
  quillon::ShadowStyle m_style;
  WNDPROC m_parentProc = nullptr;
};
