#include "delayed_apply.h"

#include <windows.h>

#include <atomic>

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

std::atomic<bool> g_cancel{false};
std::atomic<bool> g_inProgress{false};
// Only the main thread starts and cancels the thread.
kd::UniqueHandle g_thread;

// Waits for the timer in slices; false when cancelled first.
bool WaitForTimer(HANDLE timer) {
  for (;;) {
    if (::WaitForSingleObject(timer, kSliceMs) == WAIT_OBJECT_0) return true;
    if (g_cancel) return false;
  }
}

DWORD WINAPI DelayedApplyThread(void* parameter) {
  const auto timing = static_cast<ApplyTiming>(reinterpret_cast<INT_PTR>(parameter));
  kd::UniqueHandle timer(::CreateWaitableTimerW(nullptr, TRUE, kd::names::kModeDelayTimer));
  if (!timer) FatalError(L"CreateWaitableTimer");
  LARGE_INTEGER due{};
  if (timing == ApplyTiming::kWait) {
    kd::kAgentLog(L"wait 2 seconds");
    due.QuadPart = kTwoSeconds;
  } else {
    kd::kAgentLog(L"don't wait");
  }
  if (!::SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) FatalError(L"SetWaitableTimer");
  if (WaitForTimer(timer.get())) {
    g_inProgress = true;
    Modes().explicitRequest = true;
    ApplyMode(Modes().current, ApplyCaller::kDelayedApply);
    WaitForTimer(timer.get());
    g_inProgress = false;
  }
  return 0;
}

}  // namespace

void StartDelayedApply(ApplyTiming timing) {
  g_thread.reset(::CreateThread(nullptr, 0, DelayedApplyThread,
                                reinterpret_cast<void*>(static_cast<INT_PTR>(timing)), 0, nullptr));
}

void CancelDelayedApply() {
  if (!g_thread) return;
  g_cancel = true;
  kd::UniqueHandle timer(::OpenWaitableTimerW(TIMER_MODIFY_STATE, FALSE, kd::names::kModeDelayTimer));
  if (timer && ::CancelWaitableTimer(timer.get())) {
    // A failing close is fatal here.
    if (!::CloseHandle(timer.release())) FatalError(L"CloseHandle(hWaitableTimer)");
  }
  if (::WaitForSingleObject(g_thread.get(), kCancelGraceMs) == WAIT_TIMEOUT) {
    ::TerminateThread(g_thread.get(), 0);
    g_thread.reset();
  }
  g_cancel = false;
}

bool IsDelayedApplyInProgress() { return g_inProgress; }

}  // namespace agent
