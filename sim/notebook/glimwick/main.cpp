// Glimwick.exe: the Intel display power-saving switch. "/EnableDPST" and
// "/DisableDPST" switch the panel's power saving (Machine\Display "Dpst");
// anything else changes nothing and ends with ERROR_INVALID_PARAMETER.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "journal.h"
#include "machine_profile.h"
#include "unique_handle.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  kd::UniqueLocalMem argvMemory(::CommandLineToArgvW(::GetCommandLineW(), &argc));
  wchar_t** argv = static_cast<wchar_t**>(argvMemory.get());
  std::wstring arguments;
  for (int i = 1; argv && i < argc; ++i) arguments += (i > 1 ? L" " : L"") + std::wstring(argv[i]);

  int wanted = -1;
  if (argc == 2 && ::lstrcmpiW(argv[1], L"/EnableDPST") == 0) wanted = 1;
  if (argc == 2 && ::lstrcmpiW(argv[1], L"/DisableDPST") == 0) wanted = 0;
  if (wanted < 0) {
    sim::journal::Append(L"glimwick", L"usage", sim::journal::Details().Add(L"arguments", arguments));
    return ERROR_INVALID_PARAMETER;
  }
  const DWORD was = sim::ReadMachineDword(L"Display", L"Dpst", 0);
  const bool ok = sim::WriteMachineDword(L"Display", L"Dpst", static_cast<DWORD>(wanted));
  sim::journal::Append(L"glimwick", L"dpst",
                       sim::journal::Details().Add(L"arguments", arguments).Add(L"on", wanted).Add(L"was", was).Add(
                           L"ok", ok ? 1 : 0));
  return ok ? 0 : 1;
}
