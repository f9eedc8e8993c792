// Helpers for the tests of the notebook's outside programs: running a
// program of the build while this thread keeps answering its windows'
// messages (a broadcast to them must not wait on the test), and waiting
// for the journal.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "journal.h"

namespace outside {

struct Run {
  DWORD exitCode = 0xDEAD;
  std::string out;
};

// build\<relative>.
std::wstring BuildPath(const std::wstring& relative);

// Runs the program with the arguments, pumping this thread's messages until
// it ends (bounded); its output and exit code.
Run RunPumping(const std::wstring& program, const std::wstring& arguments);

// notebook.exe with the arguments.
Run Notebook(const std::wstring& arguments);

// Pumps this thread's messages until the predicate holds or the time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

// A journal entry after the mark of the component and event, with
// key=value when key is given.
bool WaitForEntry(sim::journal::Mark mark, const wchar_t* component, const wchar_t* event, const wchar_t* key = nullptr,
                  const wchar_t* value = nullptr, sim::journal::Entry* found = nullptr);

}  // namespace outside
