#include "delayed_apply.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <new>

#include "debug_log.h"
#include "fatal_error.h"
#include "mode_application.h"
#include "mode_state.h"
#include "object_names.h"
#include "unique_handle.h"

namespace agent {
namespace {

constexpr LONGLONG kTwoSeconds = -2LL * 10 * 1000 * 1000;  // relative, 100 ns units
constexpr DWORD kSliceMs = 100;
constexpr DWORD kCancelGraceMs = 200;
// An application waits at most about 10 s for the mode-switch lock and then
// makes a handful of firmware, overclock and scheme calls; past this bound
// the cancelling thread gives up waiting (the application still completes
// on its own thread).
constexpr DWORD kApplicationBoundMs = 30000;

// One started thread: its own cancel flag, so a thread that is cancelled
// stays cancelled whatever later threads do.
struct Run {
  ApplyTiming timing;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> waiting{true};  // its timer has not fired yet
  std::atomic<bool> applying{false};
};

// Threads that are applying right now (a cancelled thread may still be
// finishing its application when a new one starts).
std::atomic<int> g_applying{0};

// Only the main thread starts and cancels threads.
std::shared_ptr<Run> g_run;
kd::UniqueHandle g_thread;

// Waits for the timer in slices; false when cancelled first. The timer is
// shared by name with later threads, so a cancelled thread that wakes up
// because a newer thread's timer fired still stops.
bool WaitForTimer(HANDLE timer, const Run& run) {
  for (;;) {
    const bool fired = ::WaitForSingleObject(timer, kSliceMs) == WAIT_OBJECT_0;
    if (run.cancelled) return false;
    if (fired) return true;
  }
}

DWORD WINAPI DelayedApplyThread(void* parameter) {
  std::unique_ptr<std::shared_ptr<Run>> owned(static_cast<std::shared_ptr<Run>*>(parameter));
  Run& run = **owned;
  kd::UniqueHandle timer(::CreateWaitableTimerW(nullptr, TRUE, kd::names::kModeDelayTimer));
  if (!timer) kd::FatalError(L"CreateWaitableTimer");
  LARGE_INTEGER due{};
  if (run.timing == ApplyTiming::kWait) {
    kd::kAgentLog(L"wait 2 seconds");
    due.QuadPart = kTwoSeconds;
  } else {
    kd::kAgentLog(L"don't wait");
  }
  if (!::SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) kd::FatalError(L"SetWaitableTimer");
  const bool fired = WaitForTimer(timer.get(), run);
  run.waiting = false;
  if (fired) {
    ++g_applying;
    run.applying = true;
    ApplyMode(Modes().current, ApplyCaller::kDelayedApply, StepRequest::kExplicit);
    run.applying = false;
    --g_applying;
    WaitForTimer(timer.get(), run);
  }
  return 0;
}

}  // namespace

void StartDelayedApply(ApplyTiming timing) {
  auto run = std::make_shared<Run>();
  run->timing = timing;
  auto* parameter = new (std::nothrow) std::shared_ptr<Run>(run);
  if (parameter == nullptr) return;
  HANDLE thread = ::CreateThread(nullptr, 0, DelayedApplyThread, parameter, 0, nullptr);
  if (thread == nullptr) {
    delete parameter;
    kd::kAgentLog(L"CreateThread failed", static_cast<int>(::GetLastError()));
    return;
  }
  g_run = std::move(run);
  g_thread.reset(thread);
}

void CancelDelayedApply() {
  if (!g_thread) return;
  g_run->cancelled = true;
  kd::UniqueHandle timer(::OpenWaitableTimerW(TIMER_MODIFY_STATE, FALSE, kd::names::kModeDelayTimer));
  if (timer && ::CancelWaitableTimer(timer.get())) {
    // A failing close is fatal here.
    if (!::CloseHandle(timer.release())) kd::FatalError(L"CloseHandle(hWaitableTimer)");
  }
  if (::WaitForSingleObject(g_thread.get(), kCancelGraceMs) == WAIT_TIMEOUT && g_run->applying) {
    ::WaitForSingleObject(g_thread.get(), kApplicationBoundMs);
  }
  // A thread still running now is waiting in a slice: it sees its flag and
  // ends without applying.
  g_thread.reset();
  g_run.reset();
}

bool IsDelayedApplyInProgress() { return g_applying > 0; }

bool IsDelayedApplyPending() { return g_run && !g_run->cancelled && g_run->waiting; }

}  // namespace agent
