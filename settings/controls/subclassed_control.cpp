/*
 * Attaches an object to a window through comctl32 subclassing, with the object's address as
 * reference data. ControlProc hands control messages to the virtual HandleMessage. WatchParent
 * subclasses the parent under the object's address as id, so several controls can watch one
 * parent, and ParentProc offers the parent's messages to HandleParentMessage. AttachWindow
 * subclasses before calling OnAttached, so OnAttached may already watch the parent or recreate the
 * window.
 */
#include "subclassed_control.h"

#include <commctrl.h>

#include <string>

#include "gdi_objects.h"

namespace quillon {
namespace {

// Our subclass on a control; on the parent each control uses its address.
constexpr UINT_PTR kControlSubclassId = 0x51554C;

}  // namespace

SubclassedControl::~SubclassedControl() { Detach(); }

bool SubclassedControl::Attach(HWND dialog, int id) { return AttachWindow(::GetDlgItem(dialog, id)); }

bool SubclassedControl::AttachWindow(HWND control) {
  // A null window, or an object that is already attached, is refused.
  if (!control || m_hwnd) return false;
  if (!Subclass(control)) return false;
  OnAttached();
  return true;
}

bool SubclassedControl::Subclass(HWND control) {
  if (!::SetWindowSubclass(control, &SubclassedControl::ControlProc, kControlSubclassId,
                           reinterpret_cast<DWORD_PTR>(this))) {
    return false;
  }
  m_hwnd = control;
  return true;
}

void SubclassedControl::Detach() noexcept {
  // The parent subclass is removed by the id it was installed with, which is the object's address.
  if (m_parent) {
    ::RemoveWindowSubclass(m_parent, &SubclassedControl::ParentProc, reinterpret_cast<UINT_PTR>(this));
    m_parent = nullptr;
  }
  if (m_hwnd) {
    ::RemoveWindowSubclass(m_hwnd, &SubclassedControl::ControlProc, kControlSubclassId);
    m_hwnd = nullptr;
  }
}

void SubclassedControl::WatchParent() {
  if (m_parent || !m_hwnd) return;
  HWND parent = ::GetParent(m_hwnd);
  if (parent && ::SetWindowSubclass(parent, &SubclassedControl::ParentProc, reinterpret_cast<UINT_PTR>(this),
                                    reinterpret_cast<DWORD_PTR>(this))) {
    m_parent = parent;
  }
}

// Changes the style by building a replacement window with the same class, text, extended style,
// place, id and font. A height of 0 or more replaces the old height: height 80 with top 10 gives
// bottom 90.
void SubclassedControl::ForceStyle(DWORD add, DWORD remove, int height) {
  HWND old = m_hwnd;
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(old, GWL_STYLE));
  const DWORD wanted = (style & ~remove) | add;
  if (wanted == style) return;

  wchar_t className[64] = {};
  ::GetClassNameW(old, className, 64);
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(old)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(old, text.data(), static_cast<int>(text.size()))));
  HWND parent = ::GetParent(old);
  // The window rect comes in screen coordinates and is mapped to the parent's client coordinates
  // for CreateWindowExW.
  RECT rect;
  ::GetWindowRect(old, &rect);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  if (height >= 0) rect.bottom = rect.top + height;
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(old, GWL_EXSTYLE));
  const int id = ::GetDlgCtrlID(old);
  const LPARAM font = ::SendMessageW(old, WM_GETFONT, 0, 0);

  // The parent's watch stays; it recognises the new window by its id.
  HWND replacement = ::CreateWindowExW(exStyle, className, text.c_str(), wanted, rect.left, rect.top,
                                       rect.right - rect.left, rect.bottom - rect.top, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance(), nullptr);
  // If creation fails, the old window stays attached with its old style.
  if (!replacement) return;
  ::SendMessageW(replacement, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  // Same place in the tab order as the window it replaces.
  ::SetWindowPos(replacement, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::RemoveWindowSubclass(old, &SubclassedControl::ControlProc, kControlSubclassId);
  // The old subclass is removed before the window is destroyed, so its WM_NCDESTROY never reaches
  // this object. If subclassing the replacement fails, the object stays unattached.
  m_hwnd = nullptr;
  ::DestroyWindow(old);
  Subclass(replacement);
}

HINSTANCE SubclassedControl::instance() const noexcept {
  return m_hwnd ? reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(m_hwnd, GWLP_HINSTANCE)) : nullptr;
}

void SubclassedControl::RepaintNow() const {
  if (!m_hwnd) return;
  ::InvalidateRect(m_hwnd, nullptr, FALSE);
  ::UpdateWindow(m_hwnd);
}

// Tells the parent BN_CLICKED under this control's id and window.
void SubclassedControl::NotifyClick() const {
  ::SendMessageW(::GetParent(m_hwnd), WM_COMMAND, MAKEWPARAM(id(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hwnd));
}

LRESULT SubclassedControl::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefSubclassProc(m_hwnd, message, wParam, lParam);
}

bool SubclassedControl::HandleParentMessage(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

LRESULT CALLBACK SubclassedControl::ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                DWORD_PTR selfData) {
  auto* self = reinterpret_cast<SubclassedControl*>(selfData);
  if (message == WM_NCDESTROY) {
    // The window goes; the object may outlive it.
    self->Detach();
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
  }
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT CALLBACK SubclassedControl::ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR selfData) {
  auto* self = reinterpret_cast<SubclassedControl*>(selfData);
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(hwnd, &SubclassedControl::ParentProc, reinterpret_cast<UINT_PTR>(self));
    self->m_parent = nullptr;
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
  }
  LRESULT result = 0;
  // Parent messages reach the control only while it is attached; unhandled ones continue down the
  // chain.
  if (self->m_hwnd && self->HandleParentMessage(message, wParam, lParam, &result)) return result;
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

void SubclassedControl::Paint(HDC) {}

// Paint messages go to the virtual Paint and return true with result 0. A false return marks a
// message this method does not handle.
bool SubclassedControl::HandlePaintMessage(UINT message, WPARAM wParam, LRESULT* result) {
  switch (message) {
    case WM_PAINT: {
      PaintDc paint(m_hwnd);
      Paint(paint.get());
      break;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      break;
    case WM_ERASEBKGND:
      // Paint covers every pixel.
      *result = 1;
      return true;
    default:
      return false;
  }
  *result = 0;
  return true;
}

}  // namespace quillon
