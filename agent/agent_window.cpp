#include "agent_window.h"

#include "agent_lifecycle.h"
#include "boot_scheme.h"
#include "boost_key.h"
#include "command_handlers.h"
#include "hotkey_events.h"
#include "power_event_handlers.h"
#include "registered_messages.h"
#include "resource.h"
#include "resume_preparation.h"
#include "sleep_policy.h"
#include "switchable_graphics.h"
#include "timer_ids.h"

namespace agent {

bool AgentWindow::RegisterClass(HINSTANCE instance, const wchar_t* className) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_AGENT_LARGE));
  wc.hIconSm = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_AGENT_SMALL));
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = className;
  return ::RegisterClassExW(&wc) != 0;
}

HWND AgentWindow::Create(HINSTANCE instance, const wchar_t* className, const wchar_t* title) {
  // The window object lives as long as the process: the agent has one
  // window and ends with it.
  static AgentWindow window;
  return ::CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                           nullptr, instance, &window);
}

LRESULT CALLBACK AgentWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  AgentWindow* self = nullptr;
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    self = static_cast<AgentWindow*>(create->lpCreateParams);
    self->m_hwnd = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<AgentWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  return self ? self->HandleMessage(message, wParam, lParam) : ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT AgentWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Registered messages have no constant value to switch on.
  if (message == kMsgHotkey) {
    if (HandleHotkeyEvent(m_hwnd, wParam)) return 0;
    return ::DefWindowProcW(m_hwnd, message, wParam, lParam);
  }
  if (message == kMsgZenthraSuspend) {
    PrepareNextResume();
    return 0;
  }
  if (message == kMsgSleepPolicy) {
    OnSleepPolicyMessage(wParam);
    return 0;
  }
  switch (message) {
    case WM_COMMAND:
      if (HandleCommand(m_hwnd, wParam, lParam)) return 0;
      break;
    case WM_TIMER:
      if (HandleTimer(wParam)) return 0;
      break;
    case WM_POWERBROADCAST:
      return HandlePowerBroadcast(wParam, lParam);
    case WM_QUERYENDSESSION:
      PrepareBootScheme();
      return TRUE;
    case WM_ENDSESSION:
      OnEndSession(wParam != FALSE);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(m_hwnd, message, wParam, lParam);
}

bool AgentWindow::HandleTimer(WPARAM id) {
  switch (id) {
    case kLightTimer:
      OnLightTimer(m_hwnd);
      return true;
    case kSwitchableGraphicsTimer:
      OnSwitchableGraphicsTimer(m_hwnd);
      return true;
    case kBoostToggleTimer:
      OnBoostToggleTimer(m_hwnd);
      return true;
    case kZenthraTimer:
      OnZenthraTimer(m_hwnd);
      return true;
    case kQuoviTimer:
      OnQuoviTimer(m_hwnd);
      return true;
    default:
      return false;
  }
}

void AgentWindow::OnDestroy() { Shutdown(ShutdownPath::kNormal); }

}  // namespace agent
