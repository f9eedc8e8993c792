// A second process for the notification tests: registers one window for
// the power settings named on the command line and journals every
// PBT_POWERSETTINGCHANGE it receives, decoded from the record it was given,
// until the event named first on the command line is set.
//
//   power_listener.exe <quit event> <setting GUID>...
#include <windows.h>

#include <cwchar>
#include <vector>

#include "journal.h"
#include "power_store.h"
#include "unique_handle.h"

namespace {

LRESULT CALLBACK ListenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_POWERBROADCAST && wParam == PBT_POWERSETTINGCHANGE) {
    const auto* record = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
    std::wstring value;
    if (record->DataLength == sizeof(DWORD)) {
      DWORD v;
      ::memcpy(&v, record->Data, sizeof(v));
      value = std::to_wstring(v);
    } else if (record->DataLength == sizeof(GUID)) {
      GUID g;
      ::memcpy(&g, record->Data, sizeof(g));
      value = sim::power::KeyName(g);
    }
    sim::journal::Append(
        L"listener", L"received",
        sim::journal::Details().Add(L"setting", sim::power::KeyName(record->PowerSetting)).Add(L"value", value));
    return TRUE;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  kd::UniqueHandle quit(::CreateEventW(nullptr, TRUE, FALSE, argv[1]));
  WNDCLASSW wc{};
  wc.lpfnWndProc = ListenerProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PowerListener";
  ::RegisterClassW(&wc);
  kd::UniqueHwnd window(::CreateWindowExW(0, L"PowerListener", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                          wc.hInstance, nullptr));
  if (!quit || !window) return 3;
  std::vector<HPOWERNOTIFY> registrations;
  for (int i = 2; i < argc; ++i) {
    GUID setting;
    if (!sim::power::ParseGuid(argv[i], &setting)) return 4;
    HPOWERNOTIFY h = ::RegisterPowerSettingNotification(window.get(), &setting, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (h == nullptr) return 5;
    registrations.push_back(h);
  }
  const DWORD deadline = ::GetTickCount() + 120000;
  HANDLE quitEvent = quit.get();
  for (;;) {
    DWORD wait = ::MsgWaitForMultipleObjects(1, &quitEvent, FALSE, 1000, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0 || static_cast<LONG>(::GetTickCount() - deadline) > 0) break;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  for (HPOWERNOTIFY h : registrations) ::UnregisterPowerSettingNotification(h);
  return 0;
}
