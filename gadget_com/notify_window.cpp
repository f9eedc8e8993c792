#include "notify_window.h"

#include <utility>
#include <vector>

#include "com_ptr.h"
#include "hybrid_sleep.h"
#include "notify_messages.h"
#include "orbelle_module.h"
#include "state_refresh.h"

namespace orbelle {
namespace {

constexpr wchar_t kNotifyClass[] = L"Zenthra Notify Class";
constexpr wchar_t kNotifyTitle[] = L"Zenthra Notify Window";

struct Pair {
  CStateRefresh* control;
  HWND window;
};

// The process's notify windows. A pair leaves with its window, so a
// destroyed window's pair never reaches its control. The module's section
// guards it: Sidebar gadgets may live on threads of their own.
std::vector<Pair> g_registry;

// Hybrid-sleep memos, shared by every notify window: the last one wins.
DWORD g_savedAc = 0;
DWORD g_savedDc = 0;
volatile LONG g_restorePending = 0;

void Append(CStateRefresh* control, HWND window) {
  ModuleSectionLock lock;
  g_registry.push_back({control, window});
}

void Remove(HWND window) {
  ModuleSectionLock lock;
  for (auto it = g_registry.begin(); it != g_registry.end();) {
    it = it->window == window ? g_registry.erase(it) : it + 1;
  }
}

// The controls of this window, held while their events run.
std::vector<kd::ComPtr<IStateRefresh>> ControlsOf(HWND window) {
  std::vector<kd::ComPtr<IStateRefresh>> controls;
  ModuleSectionLock lock;
  for (const Pair& pair : g_registry) {
    if (pair.window == window) controls.emplace_back(static_cast<IStateRefresh*>(pair.control));
  }
  return controls;
}

void FireOn(HWND window, ULONG code) {
  for (const auto& control : ControlsOf(window)) static_cast<CStateRefresh*>(control.Get())->FireRefresh(code);
}

void OnMemo(WPARAM kind, LPARAM value) {
  switch (kind) {
    case kMemoAcValue: g_savedAc = static_cast<DWORD>(value); break;
    case kMemoDcValue: g_savedDc = static_cast<DWORD>(value); break;
    case kMemoRestorePending: ::InterlockedExchange(&g_restorePending, 1); break;
    default: break;
  }
}

void OnResume(HWND window) {
  FireOn(window, kRefreshResumed);
  // Every notify window hears the resume; the first one restores.
  if (::InterlockedExchange(&g_restorePending, 0) != 0) RestoreHybridSleep(g_savedAc, g_savedDc);
}

LRESULT CALLBACK NotifyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      Append(static_cast<CStateRefresh*>(create->lpCreateParams), window);
      break;
    }
    case WM_NCDESTROY:
      Remove(window);
      break;
    case kRefreshRequestMessage:
      FireOn(window, static_cast<ULONG>(wParam));
      break;
    case kHybridSleepMemoMessage:
      OnMemo(wParam, lParam);
      break;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMRESUMESUSPEND) OnResume(window);
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateNotifyWindow(CStateRefresh* control) {
  HINSTANCE host = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_GLOBALCLASS;
  wc.lpfnWndProc = &NotifyProc;
  wc.hInstance = host;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = kNotifyClass;
  if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  // Top-level, so that it hears the power broadcasts.
  HWND window = ::CreateWindowExW(0, kNotifyClass, kNotifyTitle, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, nullptr, nullptr, nullptr, control);
  if (window != nullptr) ::ShowWindow(window, SW_HIDE);
  return window;
}

void DestroyNotifyWindow(HWND window) {
  if (window == nullptr) return;
  ::DestroyWindow(window);
  ::UnregisterClassW(kNotifyClass, ::GetModuleHandleW(nullptr));
}

}  // namespace orbelle
