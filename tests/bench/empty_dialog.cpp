// The settings program's yardstick: an empty modal dialog of the same size,
// shown with DialogBox, painted by the system.
#include <windows.h>

namespace {

constexpr int kDialogId = 102;

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ::SetWindowPos(dialog, nullptr, 0, 0, 789, 523, SWP_NOMOVE | SWP_NOZORDER);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) ::EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  ::DialogBoxParamW(instance, MAKEINTRESOURCEW(kDialogId), nullptr, DialogProc, 0);
  return 0;
}
