// ExitWindowsEx and InitiateSystemShutdownExW: the request is checked as
// Windows checks it and recorded in the machine state and the journal;
// then, as on Windows, the call returns and the restart or shut-down runs
// on its own: a notebook.exe started here, detached, ends the session (the
// caller is one of its programs, asked and ended like the others), reports
// the restart or shut-down to the machine, starts Windows with the stored
// scheme and logs the user on, as `notebook restart` does
// (sim/notebook/console/life_commands.cpp). Its last journal line is
// "machine shutdown-complete". Wine's ExitWindowsEx would end every
// process of the prefix, the test that drives the notebook included.
//
// Machine state, HKLM\SOFTWARE\VirtualNotebook\Machine\PowerActions:
//   LastShutdownAction  "restart", "shutdown" or "logoff"
//   LastShutdownForced  1 when applications were to be closed by force
//   LastShutdownReason  the reason code given
//   LastShutdownCaller  the function called
//   ShutdownRequests    how many were accepted since the reset
//   ShutdownProcess     the notebook.exe carrying it out (life_cycle.h)
#include <windows.h>

#include <cwctype>
#include <string>

#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "process_list.h"
#include "token_privileges.h"
#include "unique_handle.h"

namespace {

constexpr wchar_t kStateSection[] = L"PowerActions";
// Windows' upper bound for the shut-down time-out: ten years.
constexpr DWORD kMaxShutdownTimeout = 10u * 365 * 24 * 60 * 60;
// Serialises the check for a shut-down under way with the start of one.
constexpr wchar_t kRequestMutex[] = L"VirtualNotebook shutdown request";
constexpr DWORD kRequestWaitMs = 10000;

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
}

// notebook.exe, in the notebook folder beside this DLL's folder.
std::wstring NotebookPath() {
  HMODULE self = nullptr;
  wchar_t path[MAX_PATH];
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&NotebookPath), &self) ||
      ::GetModuleFileNameW(self, path, MAX_PATH) == 0) {
    return L"";
  }
  std::wstring folder = path;
  folder.resize(folder.find_last_of(L'\\') + 1);
  return folder + L"notebook\\notebook.exe";
}

// The detached notebook.exe that carries a request out, created suspended
// so the request is recorded before it runs. endRefusing: a program that
// refuses the session end is ended anyway (EWX_FORCE); otherwise its
// refusal cancels the request, as Cancel on Windows' "programs still need
// to close" screen would.
struct Carrier {
  kd::UniqueHandle process;
  kd::UniqueHandle thread;
  DWORD pid = 0;
};

bool CreateCarrier(Action action, bool endRefusing, Carrier* carrier) {
  const std::wstring notebook = NotebookPath();
  if (notebook.empty()) return false;
  std::wstring commandLine = L"\"" + notebook + L"\" " + ActionName(action) + L" --requested-by " +
                             std::to_wstring(::GetCurrentProcessId()) + (endRefusing ? L" --force" : L"");
  // Named now: the caller may end before the carrier looks for who started
  // it, and those are spared as the person at the keyboard.
  std::wstring starters;
  for (DWORD pid : sim::StartersOf(::GetCurrentProcessId(), sim::ListProcesses())) {
    if (pid == ::GetCurrentProcessId()) continue;
    starters += (starters.empty() ? L"" : L",") + std::to_wstring(pid);
  }
  if (!starters.empty()) commandLine += L" --starters " + starters;
  const std::wstring folder = notebook.substr(0, notebook.find_last_of(L'\\'));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(notebook.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED, nullptr, folder.c_str(),
                        &startup, &info)) {
    return false;
  }
  carrier->process.reset(info.hProcess);
  carrier->thread.reset(info.hThread);
  carrier->pid = info.dwProcessId;
  return true;
}

// Records and starts a restart or shut-down unless one is under way.
BOOL Accept(const wchar_t* caller, sim::journal::Details& details, Action action, bool forced, bool endRefusing,
             DWORD reason) {
  const DWORD before = ::GetLastError();
  kd::UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, kRequestMutex));
  const DWORD wait = mutex ? ::WaitForSingleObject(mutex.get(), kRequestWaitMs) : WAIT_FAILED;
  const bool held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  BOOL accepted = FALSE;
  DWORD error = before;
  Carrier carrier;
  if (sim::ShutdownInProgress()) {
    sim::journal::Append(L"power", caller, details.Add(L"result", L"in-progress"));
    error = ERROR_SHUTDOWN_IN_PROGRESS;
  } else if (!CreateCarrier(action, endRefusing, &carrier)) {
    error = ::GetLastError();
    sim::journal::Append(L"power", caller, details.Add(L"result", L"start-failed").Add(L"error", error));
  } else {
    sim::RecordShutdownProcess(carrier.pid);
    RecordRequest(caller, action, forced, reason);
    sim::journal::Append(L"power", caller, details.Add(L"result", L"accepted").Add(L"notebook", carrier.pid));
    accepted = TRUE;
    if (::ResumeThread(carrier.thread.get()) == static_cast<DWORD>(-1)) {
      // A carrier that cannot run must not hold the machine.
      error = ::GetLastError();
      accepted = FALSE;
      ::TerminateProcess(carrier.process.get(), ERROR_PROCESS_ABORTED);
      sim::ClearShutdownProcess(carrier.pid);
      sim::journal::Append(L"power", caller,
                           sim::journal::Details().Add(L"result", L"start-failed").Add(L"error", error));
    }
  }
  if (held) ::ReleaseMutex(mutex.get());
  ::SetLastError(error);
  return accepted;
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
  if (action == Action::kLogoff) {
    sim::journal::Append(L"power", L"ExitWindowsEx", details.Add(L"result", L"recorded"));
    RecordRequest(L"ExitWindowsEx", action, forced, reason);
    return TRUE;
  }
  return Accept(L"ExitWindowsEx", details, action, forced, (flags & EWX_FORCE) != 0, reason);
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
  return Accept(L"InitiateSystemShutdownExW", details, action, forceAppsClosed != FALSE, forceAppsClosed != FALSE,
                reason);
}
