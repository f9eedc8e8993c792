#include "session_end.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "journal.h"
#include "process_list.h"
#include "unique_handle.h"

namespace notebook {
namespace {

// Windows 7 gives a program this long to answer before it ends it
// (WaitToKillAppTimeout); a hung one is not waited for at all.
constexpr UINT kAnswerTimeoutMs = 20000;
constexpr DWORD kExitTimeoutMs = 10000;
// The exit code of a program Windows ends, as when the system terminates
// one; never 0, so a program ended by surprise does not pass for finished.
constexpr UINT kEndedExitCode = 0x40010004;  // DBG_TERMINATE_PROCESS

using ProcessInfo = sim::ProcessEntry;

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

SessionEndResult EndSession(const SessionEndOptions& options) {
  SessionEndResult result;
  const std::vector<ProcessInfo> processes = sim::ListProcesses();
  // Whoever started this process, and whoever started the requesting
  // program (which may have ended since): the person at the keyboard.
  std::vector<DWORD> spared = sim::StartersOf(::GetCurrentProcessId(), processes);
  spared.insert(spared.end(), options.requesterStarters.begin(), options.requesterStarters.end());
  spared.erase(std::remove(spared.begin(), spared.end(), options.requester), spared.end());
  std::vector<DWORD> programs;
  for (const ProcessInfo& p : processes) {
    if (p.pid == 0 || std::find(spared.begin(), spared.end(), p.pid) != spared.end()) continue;
    if (RunsFromWindowsFolder(p.pid)) continue;
    programs.push_back(p.pid);
  }
  WindowsOf windows{&programs, {}};
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  result.windows = static_cast<int>(windows.found.size());

  size_t asked = 0;
  while (options.askPrograms && asked < windows.found.size() && !result.cancelled) {
    DWORD_PTR answer = TRUE;
    if (::SendMessageTimeoutW(windows.found[asked++], WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                              kAnswerTimeoutMs, &answer) &&
        answer == FALSE) {
      ++result.refused;
      // Windows asks no further once the end is refused.
      result.cancelled = options.refusalCancels;
    }
  }
  // The windows asked hear whether the session ends.
  for (size_t i = 0; i < asked; ++i) {
    ::SendMessageTimeoutW(windows.found[i], WM_ENDSESSION, result.cancelled ? FALSE : TRUE, 0,
                          SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerTimeoutMs, nullptr);
  }
  if (result.cancelled) {
    sim::journal::Append(L"machine", L"session-end",
                         sim::journal::Details()
                             .Add(L"programs", 0LL)
                             .Add(L"windows", static_cast<long long>(asked))
                             .Add(L"refused", result.refused)
                             .Add(L"cancelled", 1));
    return result;
  }
  for (DWORD pid : programs) {
    kd::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    if (!process) continue;
    std::wstring name;
    for (const ProcessInfo& p : processes) {
      if (p.pid == pid) name = p.name;
    }
    // A program may have ended itself when told of the session end.
    const bool exited = ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
    const bool ended = exited || (::TerminateProcess(process.get(), kEndedExitCode) &&
                                  ::WaitForSingleObject(process.get(), kExitTimeoutMs) == WAIT_OBJECT_0);
    if (ended) ++result.programs;
    sim::journal::Append(L"machine", L"program-ended",
                         sim::journal::Details()
                             .Add(L"pid", pid)
                             .Add(L"name", name)
                             .Add(L"by", exited ? L"itself" : L"terminated")
                             .Add(L"ok", ended ? 1 : 0));
  }
  sim::journal::Append(L"machine", L"session-end",
                       sim::journal::Details()
                           .Add(L"programs", result.programs)
                           .Add(L"windows", result.windows)
                           .Add(L"refused", result.refused)
                           .Add(L"cancelled", 0LL));
  return result;
}

}  // namespace notebook
