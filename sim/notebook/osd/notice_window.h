// The on-screen-notice program's window. The newer program (RAROVE2) is a
// window of class "CNewOsd" titled "RAROVE2" with a child 108 that shows
// the notice; the older one (KRVOSD) is class and title "KRVOSD" without
// the child. Every WM_COMMAND it gets is journalled (component "osd").
#pragma once

#include <windows.h>

namespace osd {

enum class Kind { kNew, kOld };

inline constexpr int kNoticeChildId = 108;

class NoticeWindow {
 public:
  // Creates the hidden window; false when it cannot be made.
  bool Create(HINSTANCE instance, Kind kind);
  HWND hwnd() const { return m_hwnd; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(WPARAM wParam, LPARAM lParam);
  void OnEndSession(UINT message, WPARAM wParam);

  HWND m_hwnd = nullptr;
  HWND m_child = nullptr;
  Kind m_kind = Kind::kNew;
};

const wchar_t* ClassName(Kind kind);
const wchar_t* Title(Kind kind);

}  // namespace osd
