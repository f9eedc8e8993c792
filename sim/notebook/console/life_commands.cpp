// sleep, restart and shutdown: the notebook's life cycle.
//
// A sleep goes through SetSuspendState, so the platform chooses S1 or S3 by
// the sleep policy and programs hear of the suspend and the resume. A
// restart or shut-down ends the session's programs (session_end.h), lets
// the machine's parts act on it (pending firmware steps take effect), then
// boots: Windows makes the scheme recorded in "ActivePowerScheme" the
// running one, and the user logs on, which starts what runs at logon.
// A program's ExitWindowsEx starts this same command detached, naming
// itself with --requested-by (sim/platform/shutdown.cpp).
#include <windows.h>
#include <powrprof.h>

#include <cwchar>

#include "commands.h"
#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "output.h"
#include "power_events.h"
#include "session_end.h"

namespace notebook {
namespace {

const wchar_t* ActionName(sim::LifeEvent event) { return event == sim::LifeEvent::kRestart ? L"restart" : L"shutdown"; }

// [--requested-by <pid> [--force] [--starters <pid>,...]]
bool ParseRequest(const Arguments& arguments, SessionEndOptions* options) {
  bool force = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == L"--requested-by" && i + 1 < arguments.size()) {
      wchar_t* end = nullptr;
      options->requester = std::wcstoul(arguments[++i].c_str(), &end, 10);
      if (end == nullptr || *end != L'\0' || options->requester == 0) return false;
    } else if (arguments[i] == L"--starters" && i + 1 < arguments.size()) {
      // Comma-separated process ids.
      const std::wstring& list = arguments[++i];
      size_t at = 0;
      while (at < list.size()) {
        wchar_t* end = nullptr;
        const DWORD pid = std::wcstoul(list.c_str() + at, &end, 10);
        if (pid == 0 || end == list.c_str() + at) return false;
        options->requesterStarters.push_back(pid);
        at = static_cast<size_t>(end - list.c_str());
        if (at < list.size() && list[at] != L',') return false;
        ++at;
      }
    } else if (arguments[i] == L"--force") {
      force = true;
    } else {
      return false;
    }
  }
  if (force && options->requester == 0) return false;
  // At the console the person restarts regardless; a program's request
  // without EWX_FORCE gives way to a program that refuses.
  options->refusalCancels = options->requester != 0 && !force;
  return true;
}

int Restart(sim::LifeEvent event, const Arguments& arguments) {
  SessionEndOptions options;
  if (!ParseRequest(arguments, &options)) {
    PrintError(std::wstring(L"usage: notebook ") + ActionName(event) +
               L" [--requested-by <pid> [--force] [--starters <pid>,...]]\n");
    return 2;
  }
  const DWORD self = ::GetCurrentProcessId();
  // A request from a program was recorded for this process when it started.
  if (options.requester == 0) {
    if (sim::ShutdownInProgress()) {
      PrintError(L"a restart or shut-down is under way\n");
      return 1;
    }
    sim::RecordShutdownProcess(self);
  }
  sim::journal::Append(L"machine", L"shutdown-begin",
                       sim::journal::Details()
                           .Add(L"action", ActionName(event))
                           .Add(L"requester", options.requester)
                           .Add(L"refusalCancels", options.refusalCancels ? 1 : 0));
  const SessionEndResult ended = EndSession(options);
  // The record goes before the last line: whoever waits for that line finds
  // the machine free for another request.
  if (ended.cancelled) {
    sim::ClearShutdownProcess(self);
    sim::journal::Append(L"machine", L"shutdown-complete",
                         sim::journal::Details().Add(L"action", ActionName(event)).Add(L"result", L"cancelled"));
    PrintError(L"a program refused to end: the session goes on\n");
    return 1;
  }
  sim::OnLifeEvent(event);
  sim::BootPowerManager();
  sim::OnLifeEvent(sim::LifeEvent::kLogon);
  sim::ClearShutdownProcess(self);
  sim::journal::Append(L"machine", L"shutdown-complete",
                       sim::journal::Details()
                           .Add(L"action", ActionName(event))
                           .Add(L"result", L"started")
                           .Add(L"programs", ended.programs));
  Print(std::wstring(event == sim::LifeEvent::kRestart ? L"restarted" : L"shut down and started again") + L": " +
        std::to_wstring(ended.programs) + L" programs ended\n");
  return 0;
}

}  // namespace

// The power fails and comes back: the session's programs stop where they
// are, unasked, and the notebook starts as after a shut-down.
int RunPowerLoss(const Arguments& arguments) {
  if (!arguments.empty()) {
    PrintError(L"usage: notebook power-loss\n");
    return 2;
  }
  if (sim::ShutdownInProgress()) {
    PrintError(L"a restart or shut-down is under way\n");
    return 1;
  }
  const DWORD self = ::GetCurrentProcessId();
  sim::RecordShutdownProcess(self);
  sim::journal::Append(L"machine", L"power-loss", sim::journal::Details());
  SessionEndOptions options;
  options.askPrograms = false;
  const SessionEndResult ended = EndSession(options);
  sim::OnLifeEvent(sim::LifeEvent::kShutdown);
  sim::BootPowerManager();
  sim::OnLifeEvent(sim::LifeEvent::kLogon);
  sim::ClearShutdownProcess(self);
  sim::journal::Append(L"machine", L"shutdown-complete",
                       sim::journal::Details()
                           .Add(L"action", L"power-loss")
                           .Add(L"result", L"started")
                           .Add(L"programs", ended.programs));
  Print(L"power lost and back: " + std::to_wstring(ended.programs) + L" programs stopped\n");
  return 0;
}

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

int RunRestart(const Arguments& arguments) { return Restart(sim::LifeEvent::kRestart, arguments); }

int RunShutdown(const Arguments& arguments) { return Restart(sim::LifeEvent::kShutdown, arguments); }

}  // namespace notebook
