// The scheduled tasks of the notebook's Task Scheduler: what each task is
// and whether its program runs. The task scheduler's COM server stores and
// starts tasks here; the life cycle runs the logon tasks when the user logs
// on, in whatever process raises that event.
//
// Tasks live in the root folder only, one key per task:
//
//   HKLM\SOFTWARE\VirtualNotebook\Machine\Tasks\<name>            registration, principal, settings, run state
//   HKLM\SOFTWARE\VirtualNotebook\Machine\Tasks\<name>\Triggers\<n>
//   HKLM\SOFTWARE\VirtualNotebook\Machine\Tasks\<name>\Actions\<n>
//
// so a machine reset removes every task.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sim::tasks {

// Windows' TASK_TRIGGER_TYPE2, TASK_LOGON_TYPE and TASK_STATE values.
inline constexpr DWORD kTriggerRegistration = 7;
inline constexpr DWORD kTriggerLogon = 9;
inline constexpr DWORD kLogonGroup = 4;
inline constexpr DWORD kStateDisabled = 1;
inline constexpr DWORD kStateReady = 3;
inline constexpr DWORD kStateRunning = 4;

struct Trigger {
  DWORD type = 0;
  std::wstring id;
  std::wstring userId;  // logon triggers: whose logon; empty for any user
  std::wstring delay;
  std::wstring startBoundary;
  std::wstring endBoundary;
  std::wstring executionTimeLimit;
  bool enabled = true;
};

struct ExecAction {
  std::wstring id;
  std::wstring path;
  std::wstring arguments;
  std::wstring workingDirectory;
};

// Defaults are Windows' defaults for a new task definition.
struct Task {
  // Registration information.
  std::wstring author;
  std::wstring description;
  std::wstring version;
  std::wstring documentation;
  std::wstring uri;
  std::wstring source;
  std::wstring data;
  // Principal.
  std::wstring principalId;
  std::wstring displayName;
  std::wstring userId;
  std::wstring groupId;
  DWORD logonType = 0;
  DWORD runLevel = 0;
  // Settings.
  bool enabled = true;
  bool allowDemandStart = true;
  bool startWhenAvailable = false;
  bool disallowStartIfOnBatteries = true;
  bool stopIfGoingOnBatteries = true;
  bool hidden = false;
  std::wstring executionTimeLimit = L"PT72H";
  DWORD multipleInstances = 2;  // TASK_INSTANCES_IGNORE_NEW
  DWORD priority = 7;
  std::vector<Trigger> triggers;
  std::vector<ExecAction> actions;
};

// Root-folder names: "Name" or "\Name". False for anything else (a path
// into a subfolder, an empty name).
bool NormaliseName(const std::wstring& path, std::wstring* name);

// Win32 error codes: ERROR_FILE_NOT_FOUND for a missing task.
DWORD Save(const std::wstring& name, const Task& task);
DWORD Load(const std::wstring& name, Task* task);
DWORD Remove(const std::wstring& name);
bool Exists(const std::wstring& name);
std::vector<std::wstring> Names();

// Starts every action of the task in the interactive session and records
// the processes, so the task reads as running while one of them runs.
// reason names the trigger for the journal ("registration", "logon", ...).
DWORD Start(const std::wstring& name, const wchar_t* reason);

// TASK_STATE of the task: disabled, running while a started program runs,
// ready otherwise. ERROR_FILE_NOT_FOUND for a missing task.
DWORD ReadState(const std::wstring& name, DWORD* state);

// Starts every enabled task with an enabled logon trigger that covers the
// logged-on user. Runs on sim::LifeEvent::kLogon.
void RunLogonTasks();

}  // namespace sim::tasks
