// A second process for the platform tests, linked like a sim-flavour
// program:
//   sim_platform_helper window       a top-level window that journals every
//                                    WM_POWERBROADCAST it gets; WM_CLOSE ends it
//   sim_platform_helper debug <text> writes text with OutputDebugStringW
//   sim_platform_helper exit <code>  ends with that code; 99 when it has no
//                                    user profile in its environment
#include <windows.h>

#include <cwchar>
#include <string>

#include "journal.h"

namespace {

constexpr wchar_t kWindowClass[] = L"SimPlatformHelperWindow";

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_POWERBROADCAST:
      sim::journal::Append(L"helper", L"WM_POWERBROADCAST",
                           sim::journal::Details().Add(L"event", static_cast<long long>(wParam)));
      return TRUE;
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

int RunWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kWindowClass;
  if (!::RegisterClassW(&wc)) return 2;
  HWND hwnd = ::CreateWindowExW(0, kWindowClass, L"helper", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
  if (hwnd == nullptr) return 3;
  sim::journal::Append(L"helper", L"ready", sim::journal::Details().AddHex(L"hwnd", reinterpret_cast<ULONG_PTR>(hwnd)));
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wcscmp(argv[1], L"window") == 0) return RunWindow();
  if (argc >= 3 && std::wcscmp(argv[1], L"debug") == 0) {
    ::OutputDebugStringW(argv[2]);
    return 0;
  }
  if (argc >= 3 && std::wcscmp(argv[1], L"exit") == 0) {
    wchar_t profile[MAX_PATH];
    if (::GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH) == 0) return 99;
    return static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  }
  return 1;
}
