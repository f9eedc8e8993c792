// The end of the Windows session at a restart or shut-down, as Windows ends
// it: each program's top-level windows are asked (WM_QUERYENDSESSION) and
// told (WM_ENDSESSION), then the program is ended.
//
// Spared are Windows itself (programs from the Windows folder: Wine's
// shell, services and driver host, which carry the machine) and this
// process with those that started it (the person or test at the keyboard,
// outside the notebook). When a program asked for the restart
// (ExitWindowsEx, which starts this process), that program is one of the
// session's programs all the same; only those that started it are spared.
// Every other process of the prefix is one of the session's programs.
#pragma once

#include <windows.h>

#include <vector>

namespace notebook {

struct SessionEndOptions {
  // The program whose ExitWindowsEx started this process; 0 at the console.
  DWORD requester = 0;
  // The programs that started the requester, as it named them.
  std::vector<DWORD> requesterStarters;
  // A refusal cancels the session end (a request without EWX_FORCE);
  // otherwise a program that refuses is ended anyway, as after the user
  // chose to restart regardless on Windows' "programs still need to close"
  // screen.
  bool refusalCancels = false;
  // False at a power loss: nobody is asked or told, every program just stops.
  bool askPrograms = true;
};

struct SessionEndResult {
  int programs = 0;  // programs ended
  int windows = 0;   // windows asked
  int refused = 0;   // windows that answered FALSE to the query
  bool cancelled = false;
};

SessionEndResult EndSession(const SessionEndOptions& options);

}  // namespace notebook
