// desktop.exe: the desktop of the logged-on session. One runs per session;
// the notebook starts it at logon.
#include <windows.h>

#include "desktop_windows.h"
#include "journal.h"
#include "machine_profile.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (desktop::IsRunning()) return 0;
  const bool seven = sim::ReadMachineDword(L"Windows", L"MajorVersion", 6) > 6 ||
                     sim::ReadMachineDword(L"Windows", L"MinorVersion", 1) >= 1;
  if (!desktop::CreateWindows(instance, seven ? desktop::Style::kSeven : desktop::Style::kVista)) {
    sim::journal::Append(L"desktop", L"start", sim::journal::Details().Add(L"result", L"failed"));
    return 1;
  }
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  sim::journal::Append(L"desktop", L"exit");
  return 0;
}
