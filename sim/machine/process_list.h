// The processes of the prefix as a snapshot names them, for the parts of
// the machine that act on programs by who started them (the session end,
// the identity of Windows' services).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sim {

struct ProcessEntry {
  DWORD pid;
  DWORD parent;
  std::wstring name;  // image file name
};

std::vector<ProcessEntry> ListProcesses();

// When the process was created (FILETIME units); 0 when it cannot be asked.
// A parent id names the parent only if the parent was born first: an ended
// parent's id may belong to a later process.
ULONGLONG ProcessCreationTime(DWORD pid);

// The process and the ones that started it, nearest first, as far as the
// chain is alive.
std::vector<DWORD> StartersOf(DWORD pid, const std::vector<ProcessEntry>& processes);

}  // namespace sim
