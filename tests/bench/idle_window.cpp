// An empty Win32 program: one hidden window and its message loop. With the
// argument "slices" it also keeps a thread that waits for two events in
// 100 ms slices, as the agent's device-control thread must: the cost of
// that wait alone.
#include <windows.h>

#include <cwchar>

namespace {

constexpr DWORD kSliceMs = 100;

DWORD WINAPI WaitInSlices(void*) {
  HANDLE events[] = {::CreateEventW(nullptr, TRUE, FALSE, nullptr), ::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  for (;;) {
    if (::WaitForMultipleObjects(2, events, FALSE, kSliceMs) != WAIT_TIMEOUT) return 0;
  }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
  if (std::wcscmp(arguments, L"slices") == 0) ::CreateThread(nullptr, 0, WaitInSlices, nullptr, 0, nullptr);

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"KdIdleWindow";
  if (!::RegisterClassExW(&wc)) return 1;
  if (!::CreateWindowExW(0, wc.lpszClassName, L"Idle", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0,
                         nullptr, nullptr, instance, nullptr)) {
    return 1;
  }
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
