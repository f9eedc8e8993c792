/*
 * Lists processes through a toolhelp snapshot and walks parent ids upward to find the chain of
 * processes that started one. Creation times decide whether a recorded parent id still names the
 * real parent.
 */
#include "process_list.h"

#include <algorithm>

#include <tlhelp32.h>

#include "unique_handle.h"

namespace sim {

std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> list;
  kd::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  // No snapshot yields an empty list rather than an error.
  if (!snapshot) return list;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    list.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
  }
  return list;
}

std::vector<DWORD> StartersOf(DWORD pid, const std::vector<ProcessEntry>& processes) {
  std::vector<DWORD> chain;
  ULONGLONG born = ProcessCreationTime(pid);
  // The walk stops at pid 0, on a repeated pid, or on a pid absent from the list. It also stops
  // when the parent is unreadable or born after the child: child born 100 with parent born 50
  // continues; parent born 200 stops.
  while (pid != 0 && std::find(chain.begin(), chain.end(), pid) == chain.end()) {
    chain.push_back(pid);
    auto it = std::find_if(processes.begin(), processes.end(), [pid](const ProcessEntry& p) { return p.pid == pid; });
    pid = it == processes.end() ? 0 : it->parent;
    const ULONGLONG parentBorn = pid != 0 ? ProcessCreationTime(pid) : 0;
    if (parentBorn == 0 || parentBorn > born) break;
    born = parentBorn;
  }
  return chain;
}

ULONGLONG ProcessCreationTime(DWORD pid) {
  kd::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!process || !::GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) return 0;
  // Joins the two halves into one 64-bit count of 100-nanosecond units.
  return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace sim
