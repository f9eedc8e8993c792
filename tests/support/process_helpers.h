// Starting the suite's programs as processes and finding their windows as a
// user would, by class and title, for the end-to-end tests.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// build\ of this run, found from the test program's own path (build\tests).
std::wstring BuildDirectory();

// A program of the build started as a child process; killed if still
// running when the object goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // A process this object started before is ended first if still running.
  bool Start(const std::wstring& program, const std::wstring& arguments);
  // True and the exit code when the process ended within the time-out.
  bool WaitExit(DWORD timeoutMs, DWORD* exitCode);
  bool IsRunning() const;
  DWORD id() const { return m_info.dwProcessId; }
  HANDLE handle() const { return m_info.hProcess; }

 private:
  void Release();

  PROCESS_INFORMATION m_info = {};
};

// A program of the build run to its end with its standard output and error
// gathered (a pipe, read while it runs so that it never blocks on it).
struct CapturedRun {
  DWORD exitCode = 0xDEAD;  // when it could not start or did not end
  std::string output;
};
CapturedRun RunCaptured(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMs);

// Waits for a top-level window of the class and title to appear.
HWND WaitForWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs);
// Waits for it to disappear.
bool WaitForNoWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs);

// The settings program (sim flavour) started as a user starts it: its
// dialog once shown and answering, or nullptr.
HWND OpenSettingsProgram(ChildProcess& program, DWORD timeoutMs);
// Cancels its dialog if it is open and waits for the program to end; true
// when it ended.
bool CancelSettingsProgram(ChildProcess& program, DWORD timeoutMs);

}  // namespace testsupport
