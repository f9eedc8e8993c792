#include "agent_window.h"

#include "agent_lifecycle.h"
#include "command_handlers.h"
#include "power_event_handlers.h"
#include "resource.h"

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
  switch (message) {
    case WM_COMMAND:
      if (HandleCommand(m_hwnd, wParam, lParam)) return 0;
      break;
    case WM_TIMER:
      if (wParam == kLightTimer) {
        OnLightTimer(m_hwnd);
        return 0;
      }
      break;
    case WM_POWERBROADCAST:
      return HandlePowerBroadcast(wParam, lParam);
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

void AgentWindow::OnDestroy() { Shutdown(ShutdownPath::kNormal); }

}  // namespace agent
