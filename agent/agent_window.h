// The agent's hidden window: the target of every message that drives the
// agent after start-up.
#pragma once

#include <windows.h>

namespace agent {

// The notification icon of the agent window that carries its balloons.
inline constexpr UINT kBalloonIconId = 107;

class AgentWindow {
 public:
  // Registers the class named by string 109 with icons 107 and 108.
  static bool RegisterClass(HINSTANCE instance, const wchar_t* className);
  // Creates the window; it is never shown.
  static HWND Create(HINSTANCE instance, const wchar_t* className, const wchar_t* title);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleTimer(WPARAM id);
  void OnDestroy();

  HWND m_hwnd = nullptr;
};

}  // namespace agent
