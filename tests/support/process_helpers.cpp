#include "process_helpers.h"

#include <cstdio>
#include <vector>

#include "object_names.h"

namespace testsupport {

std::wstring BuildDirectory() {
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe);
  path.resize(path.find_last_of(L'\\'));  // build\tests
  path.resize(path.find_last_of(L'\\'));  // build
  return path;
}

ChildProcess::~ChildProcess() { Release(); }

void ChildProcess::Release() {
  if (m_info.hProcess) {
    if (IsRunning()) {
      ::TerminateProcess(m_info.hProcess, 1);
      ::WaitForSingleObject(m_info.hProcess, 10000);
    }
    ::CloseHandle(m_info.hProcess);
    ::CloseHandle(m_info.hThread);
  }
  m_info = {};
}

bool ChildProcess::Start(const std::wstring& program, const std::wstring& arguments) {
  Release();
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back(L'\0');
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  if (::CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_info)) {
    return true;
  }
  // The reason belongs in the failing test's output.
  std::fprintf(stderr, "CreateProcessW(%ls) failed with error %lu\n", program.c_str(), ::GetLastError());
  return false;
}

bool ChildProcess::WaitExit(DWORD timeoutMs, DWORD* exitCode) {
  if (!m_info.hProcess || ::WaitForSingleObject(m_info.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  if (exitCode) ::GetExitCodeProcess(m_info.hProcess, exitCode);
  return true;
}

bool ChildProcess::IsRunning() const {
  return m_info.hProcess && ::WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

CapturedRun RunCaptured(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMs) {
  CapturedRun run;
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!::CreatePipe(&read, &write, &inherit, 0)) return run;
  ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = write;
  PROCESS_INFORMATION pi = {};
  const BOOL started =
      ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  // Only the child holds the writing end now: the pipe ends with it.
  ::CloseHandle(write);
  if (!started) {
    std::fprintf(stderr, "CreateProcessW(%ls) failed with error %lu\n", program.c_str(), ::GetLastError());
    ::CloseHandle(read);
    return run;
  }
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(read, buffer, sizeof(buffer), &got, nullptr) && got > 0) run.output.append(buffer, got);
  if (::WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) ::GetExitCodeProcess(pi.hProcess, &run.exitCode);
  ::CloseHandle(read);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  return run;
}

HWND WaitForWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    if (HWND hwnd = ::FindWindowW(className, title)) return hwnd;
    if (::GetTickCount64() >= deadline) return nullptr;
    ::Sleep(50);
  }
}

bool WaitForNoWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    if (!::FindWindowW(className, title)) return true;
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(50);
  }
}

HWND OpenSettingsProgram(ChildProcess& program, DWORD timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  if (!program.Start(BuildDirectory() + L"\\sim\\Quillon.exe", L"")) return nullptr;
  HWND dialog = WaitForWindow(kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle, timeoutMs);
  if (dialog == nullptr) return nullptr;
  // Shown once its initialisation is over; answering once it is idle.
  while (!::IsWindowVisible(dialog)) {
    if (::GetTickCount64() >= deadline) return nullptr;
    ::Sleep(50);
  }
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) ? dialog : nullptr;
}

bool CancelSettingsProgram(ChildProcess& program, DWORD timeoutMs) {
  if (!program.IsRunning()) return true;
  if (HWND dialog = ::FindWindowW(kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle)) {
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }
  return program.WaitExit(timeoutMs, nullptr);
}

}  // namespace testsupport
