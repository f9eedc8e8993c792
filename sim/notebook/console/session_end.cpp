#include "session_end.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "journal.h"
#include "unique_handle.h"

namespace notebook {
namespace {

// Windows waits this long for a program's answer before it calls it hung.
constexpr UINT kAnswerTimeoutMs = 5000;
constexpr DWORD kExitTimeoutMs = 10000;

struct ProcessInfo {
  DWORD pid;
  DWORD parent;
  std::wstring name;
};

std::vector<ProcessInfo> Processes() {
  std::vector<ProcessInfo> list;
  kd::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return list;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    list.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
  }
  return list;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

bool RunsFromWindowsFolder(DWORD pid) {
  wchar_t windows[MAX_PATH];
  const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
  kd::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  wchar_t image[MAX_PATH];
  DWORD size = MAX_PATH;
  if (!process || !::QueryFullProcessImageNameW(process.get(), 0, image, &size)) {
    // Wine's system processes (pid-less or protected) cannot be asked;
    // what cannot be asked is not a program of the session.
    return true;
  }
  const std::wstring folder = Lower(std::wstring(windows, length)) + L"\\";
  return Lower(image).rfind(folder, 0) == 0;
}

// This process and its ancestors.
std::vector<DWORD> Starters(const std::vector<ProcessInfo>& processes) {
  std::vector<DWORD> chain;
  DWORD pid = ::GetCurrentProcessId();
  while (pid != 0 && std::find(chain.begin(), chain.end(), pid) == chain.end()) {
    chain.push_back(pid);
    auto it = std::find_if(processes.begin(), processes.end(), [pid](const ProcessInfo& p) { return p.pid == pid; });
    pid = it == processes.end() ? 0 : it->parent;
  }
  return chain;
}

struct WindowsOf {
  const std::vector<DWORD>* pids;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  auto* w = reinterpret_cast<WindowsOf*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (std::find(w->pids->begin(), w->pids->end(), pid) != w->pids->end()) w->found.push_back(hwnd);
  return TRUE;
}

}  // namespace

SessionEndResult EndSession() {
  SessionEndResult result;
  const std::vector<ProcessInfo> processes = Processes();
  const std::vector<DWORD> spared = Starters(processes);
  std::vector<DWORD> programs;
  for (const ProcessInfo& p : processes) {
    if (p.pid == 0 || std::find(spared.begin(), spared.end(), p.pid) != spared.end()) continue;
    if (RunsFromWindowsFolder(p.pid)) continue;
    programs.push_back(p.pid);
  }
  WindowsOf windows{&programs, {}};
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  result.windows = static_cast<int>(windows.found.size());

  for (HWND hwnd : windows.found) {
    DWORD_PTR answer = TRUE;
    if (::SendMessageTimeoutW(hwnd, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerTimeoutMs,
                              &answer) &&
        answer == FALSE) {
      ++result.refused;
    }
  }
  for (HWND hwnd : windows.found) {
    ::SendMessageTimeoutW(hwnd, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerTimeoutMs, nullptr);
  }
  for (DWORD pid : programs) {
    kd::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    if (!process) continue;
    std::wstring name;
    for (const ProcessInfo& p : processes) {
      if (p.pid == pid) name = p.name;
    }
    const bool ended = ::TerminateProcess(process.get(), 0) &&
                       ::WaitForSingleObject(process.get(), kExitTimeoutMs) == WAIT_OBJECT_0;
    if (ended) ++result.programs;
    sim::journal::Append(L"machine", L"program-ended",
                         sim::journal::Details().Add(L"pid", pid).Add(L"name", name).Add(L"ok", ended ? 1 : 0));
  }
  sim::journal::Append(L"machine", L"session-end",
                       sim::journal::Details()
                           .Add(L"programs", result.programs)
                           .Add(L"windows", result.windows)
                           .Add(L"refused", result.refused));
  return result;
}

}  // namespace notebook
