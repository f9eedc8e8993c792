#include "delay_overclock.h"

#include <new>

#include "debug_log.h"

namespace {

constexpr wchar_t kExitEventName[] = L"Q5NRarero_DelayOverclock_ExitEvent";
// Time for a waiting delay thread to see the exit event before it is reset.
constexpr DWORD kHandOverMs = 50;
// A delay thread that saw the exit event sends nothing more and ends at
// once; the bound only keeps a release from hanging on a stuck worker.
constexpr DWORD kDelayThreadEndMs = 5000;
constexpr unsigned long kAutoStep = 1;

const kd::DebugLog& Log() { return kd::kDelayOverclockLog; }

struct DelayStart {
  CDelayOverclock* self;
  DWORD delay;
  unsigned long generation;
};

}  // namespace

CDelayOverclock::CDelayOverclock() { ::InitializeCriticalSection(&m_calls); }

CDelayOverclock::~CDelayOverclock() {
  Release();
  ::DeleteCriticalSection(&m_calls);
}

void CDelayOverclock::Release() {
  // A newer generation makes a delay thread that is past its wait send
  // nothing; the exit event ends one that is still waiting.
  ++m_generation;
  if (m_exitEvent) ::SetEvent(m_exitEvent.get());
  if (m_delayThread) ::WaitForSingleObject(m_delayThread.get(), kDelayThreadEndMs);
  m_delayThread.reset();
  Call call(*this);
  // Stops the overclock worker and gives the window its procedure back.
  m_overclock.reset();
}

int CDelayOverclock::Init(HWND window) {
  Call call(*this);
  m_overclock.reset(new (std::nothrow) COverClock(window, kNotifyMessage));
  if (!m_overclock) {
    Log()(L"create overclock object failed");
    return 0;
  }
  m_exitEvent.reset(::CreateEventW(nullptr, TRUE, FALSE, kExitEventName));
  if (!m_exitEvent) Log()(L"create event failed", static_cast<int>(::GetLastError()));
  return 1;
}

unsigned long CDelayOverclock::SetOCStep(unsigned long step, DWORD delay) {
  if (!m_overclock) return 0;
  if (step > GetOCStepCount()) {
    Log()(L"oc step too large");
    return 0;
  }
  m_pendingDc = 0;
  m_pendingAuto = 0;
  m_pendingOc = step;
  if (IsAtOnce(delay)) {
    Log()(L"set oc now");
    Call call(*this);
    return m_overclock->SetOCStep(step, 1, 1);
  }
  Log()(L"set oc delay", static_cast<int>(delay));
  return RestartDelay(delay) ? 1 : 0;
}

unsigned long CDelayOverclock::SetDCStep(unsigned long step, DWORD delay) {
  if (!m_overclock || step > GetDCStepCount()) return 0;
  m_pendingOc = 0;
  m_pendingAuto = 0;
  m_pendingDc = step;
  if (IsAtOnce(delay)) {
    Log()(L"set dc now");
    Call call(*this);
    return m_overclock->SetDCStep(step, 1);
  }
  Log()(L"set dc delay", static_cast<int>(delay));
  return RestartDelay(delay) ? 1 : 0;
}

unsigned long CDelayOverclock::SetAutoStep(unsigned long, DWORD delay) {
  if (!m_overclock) return 0;
  {
    Call call(*this);
    if (m_overclock->GetAutoStepCount() == 0) return 0;
  }
  m_pendingOc = 0;
  m_pendingDc = 0;
  m_pendingAuto = 1;
  if (IsAtOnce(delay)) {
    Log()(L"set auto now");
    Call call(*this);
    return m_overclock->SetAutoStep(kAutoStep);
  }
  Log()(L"set auto delay", static_cast<int>(delay));
  return RestartDelay(delay) ? 1 : 0;
}

unsigned long CDelayOverclock::GetOCStep() {
  Call call(*this);
  if (m_overclock) m_pendingOc = m_overclock->GetOCStep();
  return m_pendingOc;
}

unsigned long CDelayOverclock::GetDCStep() {
  Call call(*this);
  if (m_overclock) m_pendingDc = m_overclock->GetDCStep();
  return m_pendingDc;
}

unsigned long CDelayOverclock::GetOCType() {
  Call call(*this);
  return m_overclock ? m_overclock->GetOCType() : 0;
}

unsigned long CDelayOverclock::GetDCType() {
  Call call(*this);
  return m_overclock ? m_overclock->GetDCType() : 0;
}

unsigned long CDelayOverclock::GetOCStepCount() {
  Call call(*this);
  return m_overclock ? m_overclock->GetOCStepCount() : 0;
}

unsigned long CDelayOverclock::GetDCStepCount() {
  Call call(*this);
  return m_overclock ? m_overclock->GetDCStepCount() : 0;
}

void CDelayOverclock::ResetOverclockStatus() {
  Call call(*this);
  if (m_overclock) m_overclock->ResetOverclockStatus();
}

int CDelayOverclock::InformBIOSWhenResume() {
  Call call(*this);
  return m_overclock ? m_overclock->InformBIOSWhenResume() : 0;
}

bool CDelayOverclock::RestartDelay(DWORD delay) {
  if (m_exitEvent) ::SetEvent(m_exitEvent.get());
  ::Sleep(kHandOverMs);
  m_delay = delay;
  if (m_exitEvent) ::ResetEvent(m_exitEvent.get());
  auto* start = new (std::nothrow) DelayStart{this, delay, ++m_generation};
  if (start == nullptr) {
    Log()(L"create thread failed");
    return false;
  }
  m_delayThread.reset(::CreateThread(nullptr, 0, DelayThread, start, 0, nullptr));
  if (!m_delayThread) {
    delete start;
    Log()(L"create thread failed", static_cast<int>(::GetLastError()));
    return false;
  }
  return true;
}

DWORD WINAPI CDelayOverclock::DelayThread(void* start) {
  const DelayStart args = *static_cast<DelayStart*>(start);
  delete static_cast<DelayStart*>(start);
  args.self->RunDelay(args.delay, args.generation);
  return 0;
}

void CDelayOverclock::RunDelay(DWORD delay, unsigned long generation) {
  Log()(L"delay start", static_cast<int>(delay));
  // The requester reset the event before starting this thread; resetting it
  // again here could swallow a newer request's cancellation.
  if (!m_exitEvent) Log()(L"event null");
  const bool signalled =
      m_exitEvent ? ::WaitForSingleObject(m_exitEvent.get(), delay) == WAIT_OBJECT_0 : (::Sleep(delay), false);
  if (signalled || generation != m_generation) {
    Log()(L"delay set exit");
    return;
  }
  Log()(L"delay complete");
  Call call(*this);
  if (generation != m_generation) return;  // released meanwhile
  if (!m_overclock) {
    Log()(L"OverClock object null");
    return;
  }
  if (unsigned long oc = m_pendingOc) {
    Log()(L"set oc now in thread");
    m_overclock->SetOCStep(oc, 1, 1);
  }
  if (unsigned long dc = m_pendingDc) {
    Log()(L"set dc now in thread");
    m_overclock->SetDCStep(dc, 1);
  }
  if (unsigned long autoStep = m_pendingAuto) {
    Log()(L"set auto now in thread");
    m_overclock->SetAutoStep(autoStep);
  }
}
