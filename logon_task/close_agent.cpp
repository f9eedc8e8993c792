// The uninstaller ends a running agent the way the session's end does:
// through its window, so it resets the firmware's steps before it goes.
#include "install.h"

#include "object_names.h"

namespace {

// Time the agent's shutdown may take before it is ended outright; its
// files cannot be removed while it runs.
constexpr DWORD kShutdownBoundMs = 30000;

}  // namespace

extern "C" UINT __stdcall CloseAgent(MSIHANDLE) {
  HWND window = ::FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle);
  if (window == nullptr) return ERROR_SUCCESS;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  if (process == nullptr) return ERROR_SUCCESS;
  if (::WaitForSingleObject(process, kShutdownBoundMs) == WAIT_TIMEOUT) ::TerminateProcess(process, 1);
  ::CloseHandle(process);
  return ERROR_SUCCESS;
}
