// sleep, restart and shutdown: the notebook's life cycle.
//
// A sleep goes through SetSuspendState, so the platform chooses S1 or S3 by
// the sleep policy and programs hear of the suspend and the resume. A
// restart or shut-down ends the session's programs (session_end.h), lets
// the machine's parts act on it (pending firmware steps take effect), then
// boots: Windows activates the scheme recorded in "ActivePowerScheme", and
// the user logs on, which starts what runs at logon.
#include <windows.h>
#include <powrprof.h>

#include "commands.h"
#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "output.h"
#include "power_events.h"
#include "power_guids.h"
#include "power_store.h"
#include "session_end.h"

namespace notebook {
namespace {

// The power manager's start: the recorded scheme becomes the applied one.
void ActivateRecordedScheme() {
  sim::power::StateLock lock;
  GUID scheme = GUID_NULL;
  DWORD rc = sim::power::ActiveScheme(&scheme);
  const bool recorded = rc == ERROR_SUCCESS && sim::power::SchemeExists(scheme);
  // Windows falls back to Balanced when the recorded scheme is gone.
  if (!recorded) scheme = kd::power::kSchemeBalanced;
  rc = sim::power::StoreActiveScheme(scheme);
  sim::journal::Append(L"machine", L"boot-scheme",
                       sim::journal::Details()
                           .Add(L"scheme", sim::power::KeyName(scheme))
                           .Add(L"recorded", recorded ? 1 : 0)
                           .Add(L"rc", rc));
  sim::power::NotifyChanges(L"boot");
}

int Restart(sim::LifeEvent event) {
  const SessionEndResult ended = EndSession();
  sim::OnLifeEvent(event);
  ActivateRecordedScheme();
  sim::OnLifeEvent(sim::LifeEvent::kLogon);
  Print(std::wstring(event == sim::LifeEvent::kRestart ? L"restarted" : L"shut down and started again") + L": " +
        std::to_wstring(ended.programs) + L" programs ended\n");
  return 0;
}

}  // namespace

int RunSleep(const Arguments& arguments) {
  bool hibernate = false;
  if (arguments.size() == 1 && arguments[0] == L"--hibernate") {
    hibernate = true;
  } else if (!arguments.empty()) {
    PrintError(L"usage: notebook sleep [--hibernate]\n");
    return 2;
  }
  if (!::SetSuspendState(hibernate, FALSE, FALSE)) {
    PrintError(L"the notebook did not sleep, error " + std::to_wstring(::GetLastError()) + L"\n");
    return 1;
  }
  Print(L"slept in " + sim::ReadMachineString(L"PowerActions", L"LastSleepState", L"?") + L" and resumed\n");
  return 0;
}

int RunRestart(const Arguments& arguments) {
  if (!arguments.empty()) {
    PrintError(L"usage: notebook restart\n");
    return 2;
  }
  return Restart(sim::LifeEvent::kRestart);
}

int RunShutdown(const Arguments& arguments) {
  if (!arguments.empty()) {
    PrintError(L"usage: notebook shutdown\n");
    return 2;
  }
  return Restart(sim::LifeEvent::kShutdown);
}

}  // namespace notebook
