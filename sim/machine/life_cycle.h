// The notebook's life cycle: sleeps, restarts and shut-downs. The platform
// reports each one here; the parts of the machine that keep something
// pending until such an event (the firmware's steps, for one) register a
// handler, so they need not know who put the machine to sleep.
#pragma once

#include <windows.h>

namespace sim {

enum class LifeEvent {
  kSleepS1,
  kSleepS3,
  kHibernate,
  kResume,
  kRestart,
  kShutdown,
  // The interactive user logged on (after a start or restart).
  kLogon,
};

const wchar_t* LifeEventName(LifeEvent event);

using LifeEventHandler = void (*)(LifeEvent event);

// Adds a handler for every later event in this process; meant for static
// registration by the machine's parts. Returns true so it can initialise a
// static.
bool RegisterLifeEventHandler(LifeEventHandler handler);

// Journals the event and runs the handlers in registration order.
void OnLifeEvent(LifeEvent event);

// The restart or shut-down under way, carried out by one notebook.exe
// (Machine\PowerActions "ShutdownProcess" = its process id): while that
// process runs, Windows refuses another (ERROR_SHUTDOWN_IN_PROGRESS).
bool ShutdownInProgress();
void RecordShutdownProcess(DWORD pid);
// Clears the record if it still names pid.
void ClearShutdownProcess(DWORD pid);
// Waits, at most timeoutMs, until a restart or shut-down under way has
// ended; true when none runs any more.
bool WaitForShutdownToEnd(DWORD timeoutMs);

}  // namespace sim
