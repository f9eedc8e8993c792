// sidebar.exe: the Windows Sidebar, with the windows of the Windows version
// in the machine's profile. One runs per session.
#include <windows.h>

#include <objbase.h>

#include "gadget_shelf.h"
#include "journal.h"
#include "machine_profile.h"
#include "sidebar_windows.h"
#include "unique_handle.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const bool seven = sim::ReadMachineDword(L"Windows", L"MajorVersion", 6) > 6 ||
                     sim::ReadMachineDword(L"Windows", L"MinorVersion", 1) >= 1;
  const sidebar::Style style = seven ? sidebar::Style::kSeven : sidebar::Style::kVista;
  sim::journal::Details details;
  details.Add(L"style", seven ? L"7" : L"vista");
  if (sidebar::IsRunning(style)) {
    sim::journal::Append(L"sidebar", L"start", details.Add(L"result", L"already-running"));
    return 0;
  }
  if (!sidebar::CreateWindows(instance, style)) {
    sim::journal::Append(L"sidebar", L"start", details.Add(L"result", L"failed"));
    return 1;
  }
  sim::journal::Append(L"sidebar", L"start", details.Add(L"result", L"running"));
  // Gadget pages and their controls live in the windows' apartment.
  kd::ComApartment com;
  sidebar::StartUserGadgets();
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  sidebar::CloseGadgets();
  sim::journal::Append(L"sidebar", L"exit");
  return 0;
}
