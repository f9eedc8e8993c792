/*
 * Keeps the system and the display awake while the setting is non-zero. It does this with a worker
 * thread that waits on a named, manual-reset stop event. The event exists only once monitoring has
 * started, and the destructor stops the thread before it releases the event.
 */
#include "presentation_mode.h"

namespace agent {
namespace {

constexpr DWORD kKeepAwakeIntervalMs = 10000;
constexpr DWORD kStopGraceMs = 50;
constexpr DWORD kTerminatedExitCode = 1;

}  // namespace

CPowerSettingPresentationMode::~CPowerSettingPresentationMode() {
  StopThread();
  m_stopEvent.reset();
}

void CPowerSettingPresentationMode::OnMonitoringStarted() {
  // Without notifications the thread would never be asked to stop.
  if (!IsMonitoring() || m_stopEvent) return;
  // The event is manual-reset and starts unsignalled, so once set it stays set until a later
  // non-zero value resets it.
  m_stopEvent.reset(::CreateEventW(nullptr, TRUE, FALSE, kPresentationExitEventName));
}

int CPowerSettingPresentationMode::OnPowerSettingChanged(DWORD value) {
  Log(L"PowerSettingChanged", static_cast<int>(value));
  if (value == 0) {
    StopThread();
    return 1;
  }
  // Resetting the event first keeps a stop signal left from earlier from ending the new thread at
  // once.
  if (m_stopEvent) ::ResetEvent(m_stopEvent.get());
  if (!ThreadRuns()) {
    m_thread.reset(::CreateThread(nullptr, 0, KeepAwake, m_stopEvent.get(), 0, nullptr));
  }
  return 1;
}

bool CPowerSettingPresentationMode::ThreadRuns() const {
  // A zero timeout only tests whether the thread has ended, without blocking.
  return m_thread && ::WaitForSingleObject(m_thread.get(), 0) == WAIT_TIMEOUT;
}

void CPowerSettingPresentationMode::StopThread() {
  if (m_stopEvent) ::SetEvent(m_stopEvent.get());
  if (!m_thread) return;
  // A thread between two waits sees the event within the 50 ms and ends normally.
  if (::WaitForSingleObject(m_thread.get(), kStopGraceMs) == WAIT_TIMEOUT) {
    ::TerminateThread(m_thread.get(), kTerminatedExitCode);
  }
  m_thread.reset();
}

DWORD WINAPI CPowerSettingPresentationMode::KeepAwake(void* stopEvent) {
  // Resets the idle timers once a period until the event is signalled.
  while (::WaitForSingleObject(static_cast<HANDLE>(stopEvent), kKeepAwakeIntervalMs) == WAIT_TIMEOUT) {
    ::SetThreadExecutionState(ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
  }
  ::SetThreadExecutionState(ES_CONTINUOUS);
  return 0;
}

}  // namespace agent
