/*
 * Opens the Windows power options control panel through rundll32 on a thread of its own. That
 * thread waits for the process to end and then closes its handles.
 */
#include "power_options.h"

#include <windows.h>

#include <cstdio>

#include "unique_handle.h"

namespace quillon {
namespace {

DWORD WINAPI RunPowerOptions(void*) {
  // A writable array, because CreateProcessW may modify the command-line buffer it is given.
  wchar_t command[] = L"rundll32 shell32.dll,Control_RunDLL powercfg.cpl,,0";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    std::printf("CreateProcess failed (%lu).\n", ::GetLastError());
    return 1;
  }
  kd::UniqueHandle process(info.hProcess);
  kd::UniqueHandle thread(info.hThread);
  ::WaitForSingleObject(process.get(), INFINITE);
  return 0;
}

}  // namespace

// The thread handle is closed at once; the thread keeps running and ends when the power options
// close.
void LaunchPowerOptions() {
  // The dialog does not wait for the power options.
  kd::UniqueHandle thread(::CreateThread(nullptr, 0, RunPowerOptions, nullptr, 0, nullptr));
}

}  // namespace quillon
