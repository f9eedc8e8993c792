// ExitWindowsEx and InitiateSystemShutdownExW: the request is checked as
// Windows checks it, recorded in the machine state and the journal, and
// reported to the machine as a restart or shut-down. The Wine session goes
// on (Wine's ExitWindowsEx would end every process of the prefix); what a
// restart does to the notebook is up to the machine's life-cycle handlers.
//
// Machine state, HKLM\SOFTWARE\VirtualNotebook\Machine\PowerActions:
//   LastShutdownAction  "restart", "shutdown" or "logoff"
//   LastShutdownForced  1 when applications were to be closed by force
//   LastShutdownReason  the reason code given
//   LastShutdownCaller  the function called
//   ShutdownRequests    how many were accepted since the reset
#include <windows.h>

#include <cwctype>
#include <string>

#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "token_privileges.h"

namespace {

constexpr wchar_t kStateSection[] = L"PowerActions";
// Windows' upper bound for the shut-down time-out: ten years.
constexpr DWORD kMaxShutdownTimeout = 10u * 365 * 24 * 60 * 60;

enum class Action { kLogoff, kShutdown, kRestart };

const wchar_t* ActionName(Action action) {
  switch (action) {
    case Action::kRestart: return L"restart";
    case Action::kShutdown: return L"shutdown";
    default: return L"logoff";
  }
}

void RecordRequest(const wchar_t* caller, Action action, bool forced, DWORD reason) {
  sim::WriteMachineString(kStateSection, L"LastShutdownAction", ActionName(action));
  sim::WriteMachineDword(kStateSection, L"LastShutdownForced", forced ? 1 : 0);
  sim::WriteMachineDword(kStateSection, L"LastShutdownReason", reason);
  sim::WriteMachineString(kStateSection, L"LastShutdownCaller", caller);
  sim::WriteMachineDword(kStateSection, L"ShutdownRequests",
                         sim::ReadMachineDword(kStateSection, L"ShutdownRequests", 0) + 1);
  if (action == Action::kRestart) sim::OnLifeEvent(sim::LifeEvent::kRestart);
  if (action == Action::kShutdown) sim::OnLifeEvent(sim::LifeEvent::kShutdown);
}

BOOL Refuse(const wchar_t* caller, sim::journal::Details& details, const wchar_t* why, DWORD error) {
  sim::journal::Append(L"power", caller, details.Add(L"result", why));
  ::SetLastError(error);
  return FALSE;
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// Null, empty, or this computer's name with or without leading backslashes.
bool IsLocalMachine(const wchar_t* machine) {
  if (machine == nullptr) return true;
  while (*machine == L'\\') ++machine;
  if (*machine == L'\0') return true;
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return ::GetComputerNameW(name, &size) && Upper(machine) == Upper(name);
}

}  // namespace

extern "C" BOOL WINAPI Sim_ExitWindowsEx(UINT flags, DWORD reason) {
  const Action action = (flags & EWX_REBOOT)                      ? Action::kRestart
                        : (flags & (EWX_SHUTDOWN | EWX_POWEROFF)) ? Action::kShutdown
                                                                  : Action::kLogoff;
  const bool forced = (flags & (EWX_FORCE | EWX_FORCEIFHUNG)) != 0;
  sim::journal::Details details;
  details.AddHex(L"flags", flags)
      .Add(L"action", ActionName(action))
      .Add(L"forced", forced ? 1 : 0)
      .AddHex(L"reason", reason);
  // Logging off needs no privilege; powering off needs it enabled.
  if (action != Action::kLogoff &&
      !sim::seam::CallerHasPrivilege(SE_SHUTDOWN_NAME, sim::seam::PrivilegeNeed::kEnabled)) {
    return Refuse(L"ExitWindowsEx", details, L"privilege", ERROR_PRIVILEGE_NOT_HELD);
  }
  sim::journal::Append(L"power", L"ExitWindowsEx", details.Add(L"result", L"accepted"));
  RecordRequest(L"ExitWindowsEx", action, forced, reason);
  return TRUE;
}

extern "C" BOOL WINAPI Sim_InitiateSystemShutdownExW(LPWSTR machine, LPWSTR message, DWORD timeout,
                                                     BOOL forceAppsClosed, BOOL rebootAfterShutdown, DWORD reason) {
  const Action action = rebootAfterShutdown ? Action::kRestart : Action::kShutdown;
  sim::journal::Details details;
  details.Add(L"machine", machine ? machine : L"")
      .Add(L"message", message ? message : L"")
      .Add(L"timeout", timeout)
      .Add(L"action", ActionName(action))
      .Add(L"forced", forceAppsClosed ? 1 : 0)
      .AddHex(L"reason", reason);
  if (!IsLocalMachine(machine)) return Refuse(L"InitiateSystemShutdownExW", details, L"remote", ERROR_BAD_NETPATH);
  if (timeout > kMaxShutdownTimeout) {
    return Refuse(L"InitiateSystemShutdownExW", details, L"timeout", ERROR_INVALID_PARAMETER);
  }
  if (!sim::seam::CallerHasPrivilege(SE_SHUTDOWN_NAME, sim::seam::PrivilegeNeed::kEnabled)) {
    return Refuse(L"InitiateSystemShutdownExW", details, L"privilege", ERROR_PRIVILEGE_NOT_HELD);
  }
  // The notebook does not count down: a requested time-out is recorded and
  // the machine goes down at once.
  sim::journal::Append(L"power", L"InitiateSystemShutdownExW", details.Add(L"result", L"accepted"));
  RecordRequest(L"InitiateSystemShutdownExW", action, forceAppsClosed != FALSE, reason);
  return TRUE;
}
