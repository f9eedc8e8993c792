// Stands in for the settings program where the agent starts it: it keeps
// to one instance by the "Quillon" mutex and shows its window, class
// "#32770" titled "Kindlemark Deriri", until it is closed.
#include <windows.h>

#include "object_names.h"

namespace {

constexpr int kDialogId = 102;

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // A second start ends at once and leaves the first alone.
  HANDLE running = OpenMutexW(SYNCHRONIZE, FALSE, kd::names::kSettingsMutex);
  if (running) {
    CloseHandle(running);
    return 0;
  }
  HANDLE mutex = CreateMutexW(nullptr, TRUE, kd::names::kSettingsMutex);
  if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  DialogBoxParamW(instance, MAKEINTRESOURCEW(kDialogId), nullptr, DialogProc, 0);
  // The mutex goes with the process, as the real program's does.
  return 0;
}
