// SetThreadExecutionState with Windows 7's per-thread semantics, journalled
// so tests can see when a program keeps the notebook awake. (Wine keeps one
// state per process and accepts ES_USER_PRESENT.)
#include <windows.h>

#include "journal.h"

namespace {

constexpr EXECUTION_STATE kRequirements = ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED | ES_AWAYMODE_REQUIRED;

// The thread's continuous requirements; a new thread has none.
thread_local EXECUTION_STATE t_continuous = 0;

}  // namespace

extern "C" EXECUTION_STATE WINAPI Sim_SetThreadExecutionState(EXECUTION_STATE flags) {
  sim::journal::Details details;
  details.AddHex(L"flags", flags);
  // ES_USER_PRESENT is not supported since Vista, away mode only lasts as a
  // continuous requirement, and unknown bits are refused.
  const bool valid =
      (flags & ~(kRequirements | ES_CONTINUOUS)) == 0 && (!(flags & ES_AWAYMODE_REQUIRED) || (flags & ES_CONTINUOUS));
  if (!valid) {
    sim::journal::Append(L"power", L"SetThreadExecutionState", details.Add(L"result", L"refused"));
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const EXECUTION_STATE previous = t_continuous | ES_CONTINUOUS;
  if (flags & ES_CONTINUOUS) t_continuous = flags & kRequirements;
  details.AddHex(L"previous", previous).AddHex(L"continuous", t_continuous);
  // Requirements without ES_CONTINUOUS reset the idle timers once.
  if (!(flags & ES_CONTINUOUS) && (flags & kRequirements)) details.Add(L"idleReset", 1);
  sim::journal::Append(L"power", L"SetThreadExecutionState", details);
  return previous;
}
