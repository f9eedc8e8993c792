// A second process for the platform tests, linked like a sim-flavour
// program:
//   sim_platform_helper window       a top-level window that journals every
//                                    WM_POWERBROADCAST it gets; WM_CLOSE ends it
//   sim_platform_helper debug <text> writes text with OutputDebugStringW
//   sim_platform_helper exit <code>  ends with that code; 99 when it has no
//                                    user profile in its environment
//   sim_platform_helper user-token   asks for the console user's token as a
//                                    service does; ends with 0 or the error
//   sim_platform_helper shutdown exitwindows <flags hex> [options]
//   sim_platform_helper shutdown initiate <force 0|1> <reboot 0|1> [options]
//                                    a window of the session, then the
//                                    request with the shutdown privilege
//                                    enabled; waits to be ended. Options:
//     --refuse            answer FALSE to WM_QUERYENDSESSION
//     --hold <event>      answer only once the named event is set
//     --next-boot <guid>  at WM_QUERYENDSESSION record the scheme of the
//                         next start as a program does it: "ActivePowerScheme"
//                         written acting as the local system account
#include <windows.h>
#include <wtsapi32.h>

#include <cwchar>
#include <string>

#include "journal.h"
#include "token_scope.h"
#include "unique_handle.h"

namespace {

constexpr wchar_t kWindowClass[] = L"SimPlatformHelperWindow";
constexpr wchar_t kSchemesKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes";
constexpr DWORD kHoldLimitMs = 60000;

struct SessionOptions {
  bool refuse = false;
  std::wstring holdEvent;
  std::wstring nextBoot;
};
SessionOptions g_session;

void RecordNextBoot() {
  LONG rc = ERROR_ACCESS_DENIED;
  {
    sim_test::SystemImpersonation system;
    kd::UniqueHkey key;
    if (system.ok()) rc = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSchemesKey, 0, KEY_ALL_ACCESS, key.put());
    if (rc == ERROR_SUCCESS) {
      rc = ::RegSetValueExW(key.get(), L"ActivePowerScheme", 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(g_session.nextBoot.c_str()),
                            static_cast<DWORD>((g_session.nextBoot.size() + 1) * sizeof(wchar_t)));
    }
  }
  sim::journal::Append(L"helper", L"next-boot", sim::journal::Details().Add(L"rc", rc));
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_POWERBROADCAST:
      sim::journal::Append(L"helper", L"WM_POWERBROADCAST",
                           sim::journal::Details().Add(L"event", static_cast<long long>(wParam)));
      return TRUE;
    case WM_QUERYENDSESSION:
      sim::journal::Append(L"helper", L"query-end-session");
      if (!g_session.holdEvent.empty()) {
        kd::UniqueHandle release(::CreateEventW(nullptr, TRUE, FALSE, g_session.holdEvent.c_str()));
        if (release) ::WaitForSingleObject(release.get(), kHoldLimitMs);
      }
      if (!g_session.nextBoot.empty()) RecordNextBoot();
      return g_session.refuse ? FALSE : TRUE;
    case WM_ENDSESSION:
      sim::journal::Append(L"helper", L"end-session", sim::journal::Details().Add(L"ending", wParam ? 1 : 0));
      return 0;
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HWND CreateHelperWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kWindowClass;
  if (!::RegisterClassW(&wc)) return nullptr;
  return ::CreateWindowExW(0, kWindowClass, L"helper", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

int Pump() {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}

int RunWindow() {
  HWND hwnd = CreateHelperWindow();
  if (hwnd == nullptr) return 3;
  sim::journal::Append(L"helper", L"ready", sim::journal::Details().AddHex(L"hwnd", reinterpret_cast<ULONG_PTR>(hwnd)));
  return Pump();
}

// shutdown exitwindows <flags> | initiate <force> <reboot>, then options.
int RunShutdown(int argc, wchar_t** argv) {
  if (argc < 4) return 1;
  const bool exitWindows = std::wcscmp(argv[2], L"exitwindows") == 0;
  int next = exitWindows ? 4 : 5;
  if (!exitWindows && (std::wcscmp(argv[2], L"initiate") != 0 || argc < 5)) return 1;
  for (; next < argc; ++next) {
    if (std::wcscmp(argv[next], L"--refuse") == 0) {
      g_session.refuse = true;
    } else if (std::wcscmp(argv[next], L"--hold") == 0 && next + 1 < argc) {
      g_session.holdEvent = argv[++next];
    } else if (std::wcscmp(argv[next], L"--next-boot") == 0 && next + 1 < argc) {
      g_session.nextBoot = argv[++next];
    } else {
      return 1;
    }
  }
  if (CreateHelperWindow() == nullptr) return 3;
  sim_test::ProcessPrivilege shutdown(SE_SHUTDOWN_NAME, true);
  BOOL ok;
  if (exitWindows) {
    ok = ::ExitWindowsEx(static_cast<UINT>(std::wcstoul(argv[3], nullptr, 16)), 0x80020000);
  } else {
    ok = ::InitiateSystemShutdownExW(nullptr, nullptr, 0, std::wcscmp(argv[3], L"1") == 0,
                                     std::wcscmp(argv[4], L"1") == 0, 0x80020000);
  }
  const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
  sim::journal::Append(L"helper", L"shutdown-request",
                       sim::journal::Details().Add(L"ok", ok ? 1 : 0).Add(L"error", error));
  // Like any program, it goes on until the session end reaches it.
  return Pump();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wcscmp(argv[1], L"window") == 0) return RunWindow();
  if (argc >= 2 && std::wcscmp(argv[1], L"shutdown") == 0) return RunShutdown(argc, argv);
  if (argc >= 3 && std::wcscmp(argv[1], L"debug") == 0) {
    ::OutputDebugStringW(argv[2]);
    return 0;
  }
  if (argc >= 3 && std::wcscmp(argv[1], L"exit") == 0) {
    wchar_t profile[MAX_PATH];
    if (::GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH) == 0) return 99;
    return static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  }
  if (argc >= 2 && std::wcscmp(argv[1], L"user-token") == 0) {
    kd::UniqueHandle token;
    if (!::WTSQueryUserToken(::WTSGetActiveConsoleSessionId(), token.put())) return static_cast<int>(::GetLastError());
    return 0;
  }
  return 1;
}
