#include "process_helpers.h"

#include <cstdio>
#include <vector>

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

}  // namespace testsupport
