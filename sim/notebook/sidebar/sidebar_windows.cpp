#include "sidebar_windows.h"

#include <windowsx.h>

#include <string>

#include "gadget_request.h"
#include "gadget_shelf.h"
#include "journal.h"

namespace sidebar {
namespace {

constexpr wchar_t kVistaClass[] = L"SidebarFrameWindow";
constexpr wchar_t kVistaTitle[] = L"Windows Sidebar";
constexpr wchar_t kHostClass[] = L"SideBar_HTMLHostWindow";
constexpr wchar_t kGadgetClass[] = L"GadgetHost";

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = L"";
  ::GetClassNameW(hwnd, name, 64);
  return name;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      sim::journal::Append(L"sidebar", L"close", sim::journal::Details().Add(L"window", ClassOf(hwnd)));
      ::DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
      sim::journal::Append(L"sidebar", message == WM_QUERYENDSESSION ? L"query-end-session" : L"end-session",
                           sim::journal::Details().Add(L"window", ClassOf(hwnd)));
      return TRUE;
    case WM_COPYDATA: {
      // Windows' desktop-gadget class hands over a gadget to run.
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data == nullptr || data->dwData != kRunGadgetData || data->cbData < sizeof(wchar_t)) return FALSE;
      const auto* text = static_cast<const wchar_t*>(data->lpData);
      const std::wstring folder(text, ::wcsnlen(text, data->cbData / sizeof(wchar_t)));
      return static_cast<LRESULT>(RunGadget(folder, hwnd));
    }
    case kPlaceGadgetsMessage:
      PlaceHandedGadgets();
      return 0;
    case WM_LBUTTONUP:
      // Gadgets sit in Vista's Sidebar window and in 7's gadget window.
      if (ClassOf(hwnd) != kHostClass) ClickGadgets(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_DESTROY:
      // Without any one of its windows the Sidebar has nothing to show.
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HWND MakeWindow(HINSTANCE instance, const wchar_t* className, const wchar_t* title) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = className;
  if (!::RegisterClassExW(&wc)) return nullptr;
  return ::CreateWindowExW(WS_EX_TOOLWINDOW, className, title, WS_POPUP, 0, 0, 150, 600, nullptr, nullptr, instance,
                           nullptr);
}

}  // namespace

bool IsRunning(Style style) {
  return style == Style::kVista ? ::FindWindowW(nullptr, kVistaTitle) != nullptr
                                : ::FindWindowW(kHostClass, nullptr) != nullptr;
}

bool CreateWindows(HINSTANCE instance, Style style) {
  if (style == Style::kVista) return MakeWindow(instance, kVistaClass, kVistaTitle) != nullptr;
  return MakeWindow(instance, kHostClass, L"") != nullptr && MakeWindow(instance, kGadgetClass, L"") != nullptr;
}

}  // namespace sidebar
