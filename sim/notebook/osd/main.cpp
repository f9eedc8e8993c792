// RAROVE2.exe: the notebook's on-screen-notice program. Which program the
// notebook has comes from the profile (Machine\Osd "Kind"); one runs per
// session.
#include <windows.h>

#include <string>

#include "journal.h"
#include "machine_profile.h"
#include "notice_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const std::wstring kindName = sim::ReadMachineString(L"Osd", L"Kind", L"");
  osd::Kind kind;
  if (kindName == L"RAROVE2") {
    kind = osd::Kind::kNew;
  } else if (kindName == L"KRVOSD") {
    kind = osd::Kind::kOld;
  } else {
    sim::journal::Append(L"osd", L"start", sim::journal::Details().Add(L"result", L"absent"));
    return 1;
  }
  if (::FindWindowW(osd::ClassName(kind), osd::Title(kind))) {
    sim::journal::Append(L"osd", L"start", sim::journal::Details().Add(L"result", L"already-running"));
    return 0;
  }
  osd::NoticeWindow window;
  if (!window.Create(instance, kind)) {
    sim::journal::Append(L"osd", L"start", sim::journal::Details().Add(L"result", L"failed"));
    return 1;
  }
  sim::journal::Append(L"osd", L"start",
                       sim::journal::Details().Add(L"result", L"running").Add(L"window", osd::ClassName(kind)));
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
