#include "ui_hand.h"

namespace notebook::ui {
namespace {

// A program that does not answer within this is reported, not waited for.
constexpr UINT kAnswerTimeoutMs = 10000;

bool IsExtendedKey(UINT key) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
      return true;
    default:
      return false;
  }
}

}  // namespace

Hand::Hand(HWND top) : m_thread(::GetWindowThreadProcessId(top, nullptr)) {}

HWND Hand::Capture() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  return ::GetGUIThreadInfo(m_thread, &info) ? info.hwndCapture : nullptr;
}

HWND Hand::Focus() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  return ::GetGUIThreadInfo(m_thread, &info) ? info.hwndFocus : nullptr;
}

bool Hand::Mouse(HWND window, POINT point, UINT message) {
  POINT screen = point;
  ::ClientToScreen(window, &screen);
  // The cursor is where the message says, so the control's hover and leave
  // tracking agree with what it is told.
  ::SetCursorPos(screen.x, screen.y);
  HWND receiver = Capture();
  if (!receiver) receiver = window;
  POINT local = screen;
  ::ScreenToClient(receiver, &local);
  if (message == WM_LBUTTONDOWN) m_buttonDown = true;
  if (message == WM_LBUTTONUP) m_buttonDown = false;
  const WPARAM keys = m_buttonDown ? MK_LBUTTON : 0;
  const LPARAM where = MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y));
  return Deliver(receiver, message, keys, where);
}

bool Hand::Move(HWND window, POINT point) { return Mouse(window, point, WM_MOUSEMOVE); }

bool Hand::Press(HWND window, POINT point) { return Mouse(window, point, WM_LBUTTONDOWN); }

bool Hand::Release(HWND window, POINT point) { return Mouse(window, point, WM_LBUTTONUP); }

bool Hand::Click(HWND window, POINT point) {
  return Move(window, point) && Press(window, point) && Release(window, point);
}

bool Hand::Key(UINT key) {
  HWND focus = Focus();
  if (!focus) return false;
  const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
  const LPARAM extended = IsExtendedKey(key) ? (1 << 24) : 0;
  const LPARAM down = 1 | scan | extended;
  const LPARAM up = down | static_cast<LPARAM>(0xC0000000u);
  return Deliver(focus, WM_KEYDOWN, key, down) && Deliver(focus, WM_KEYUP, key, up);
}

bool Hand::Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &result) != 0;
}

}  // namespace notebook::ui
