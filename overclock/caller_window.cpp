#include "caller_window.h"

#include "overclock_state.h"

namespace vantor {
namespace {

LRESULT CALLBACK CallerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC previous = State().previousProc;
  if (message == WM_DESTROY) {
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return ::CallWindowProcW(previous, window, message, wParam, lParam);
}

}  // namespace

void SubclassCallerWindow(HWND window) {
  // A second object on the same window must not take us for the window's
  // own procedure.
  if (::GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CallerWindowProc)) return;
  State().previousProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CallerWindowProc)));
}

void RestoreCallerWindow(HWND window) {
  // After WM_DESTROY the window has its procedure back already.
  if (!State().previousProc || !::IsWindow(window)) return;
  ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(State().previousProc));
}

}  // namespace vantor
