#include "over_clock.h"

#include <new>

#include "caller_window.h"
#include "debug_log.h"
#include "gen_func.h"
#include "overclock_state.h"
#include "overclock_worker.h"
#include "power_source.h"
#include "registry_values.h"
#include "vga_oc_nv.h"

using vantor::OverClockState;
using vantor::State;

namespace {

constexpr DWORD kAnswerTimeoutMs = 2000;
// The start-up query and the worker's end are waited for this long: past
// it the service is taken as one that does not answer, and the object goes
// on without its worker rather than hold its caller for good.
constexpr DWORD kStartUpTimeoutMs = 5000;
constexpr DWORD kWorkerEndTimeoutMs = 5000;

// Type values when the firmware cannot be asked.
constexpr unsigned long kOcTypeUnknown = 0xFFFFFFFF;
constexpr unsigned long kDcTypeUnknown = 255;

bool WorkerRunning() {
  const OverClockState& s = State();
  return s.worker && ::WaitForSingleObject(s.worker.get(), 0) == WAIT_TIMEOUT;
}

// Hands the request in State() to the worker; false when it did not
// answer in time.
bool Request() {
  const OverClockState& s = State();
  ::SetEvent(s.requestEvent.get());
  return ::WaitForSingleObject(s.doneEvent.get(), kAnswerTimeoutMs) == WAIT_OBJECT_0;
}

// Goes on without a worker that the service keeps: no request reaches it
// again, and the library stays loaded for it.
void LeaveWorker() {
  OverClockState& s = State();
  vantor::KeepLibraryLoaded();
  s.worker.reset();
  vantor::LetGo(s.lease);
  s.lease = nullptr;
}

void Notify(WPARAM wParam, LPARAM lParam) { ::PostMessageW(State().window, State().message, wParam, lParam); }

BYTE StepFromIndex(BYTE index, BYTE firstIndex) {
  if (index == firstIndex) return 1;
  if (index == firstIndex + 1) return 2;
  return 0;
}

}  // namespace

COverClock::COverClock(HWND window, unsigned int message) : m_disabled(0) {
  OverClockState& s = State();
  if (!window || !::IsWindow(window)) {
    kd::kVantorLog(L"invalid parameter");
    s.window = nullptr;
    s.lastError = kOverClockInvalidParameters;
    return;
  }
  kd::kVantorLog(L"init");
  s.window = window;
  s.message = message;
  vantor::ZeroStepState();
  ::InterlockedExchange(&s.exitFlag, 0);

  s.lease = new (std::nothrow) vantor::WorkerLease;
  if (s.lease) {
    s.worker.reset(::CreateThread(nullptr, 0, &vantor::OverClockWorker, s.lease, CREATE_SUSPENDED, nullptr));
    if (!s.worker) {
      delete s.lease;
      s.lease = nullptr;
    }
  }
  s.requestEvent.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  s.doneEvent.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (s.worker) {
    ::ResumeThread(s.worker.get());
    // Signalled after the start-up query, also when it failed.
    if (::WaitForSingleObject(s.doneEvent.get(), kStartUpTimeoutMs) != WAIT_OBJECT_0) {
      if (::InterlockedCompareExchange(&s.lease->phase, vantor::kWorkerAbandoned, vantor::kWorkerStarting) ==
          vantor::kWorkerStarting) {
        kd::kVantorLog(L"no answer from the generic function service");
        s.lastError = kOverClockGenericFunctionError;
        LeaveWorker();
      } else {
        // It answered just now and is publishing what it found.
        ::WaitForSingleObject(s.doneEvent.get(), INFINITE);
      }
    }
  }

  vantor::SubclassCallerWindow(window);
  vantor::VgaOcNv().Init();
  kd::kVantorLog(L"init complete");
  m_disabled = kd::reg::IsExactlyOne(kd::reg::kDisableOcDc) ? 1 : 0;
}

COverClock::~COverClock() {
  OverClockState& s = State();
  if (!s.window) return;
  ::InterlockedExchange(&s.exitFlag, 1);
  ::SetEvent(s.requestEvent.get());
  if (s.worker && ::WaitForSingleObject(s.worker.get(), kWorkerEndTimeoutMs) != WAIT_OBJECT_0) {
    kd::kVantorLog(L"worker stuck in the generic function service");
    ::InterlockedExchange(&s.lease->phase, vantor::kWorkerAbandoned);
    // It may still wake on the events once the service answers.
    s.requestEvent.release();
    s.doneEvent.release();
    LeaveWorker();
  }
  if (s.lease) {
    vantor::LetGo(s.lease);
    s.lease = nullptr;
  }
  s.worker.reset();
  s.requestEvent.reset();
  s.doneEvent.reset();
  vantor::RestoreCallerWindow(s.window);
  s.window = nullptr;
}

COverClock& COverClock::operator=(const COverClock& other) {
  m_disabled = other.m_disabled;
  return *this;
}

unsigned long COverClock::GetOCStepCount() {
  if (m_disabled) return 0;
  const OverClockState& s = State();
  const unsigned long gpu = s.gpuStep ? 1 : 0;
  return s.ocStepCount > gpu ? s.ocStepCount : gpu;
}

unsigned long COverClock::GetDCStepCount() {
  if (m_disabled) return 0;
  kd::kVantorLog(L"GetDCStepCount", static_cast<int>(State().dcStepCount));
  return State().dcStepCount;
}

unsigned long COverClock::GetAutoStepCount() { return m_disabled ? 0 : State().autoStepCount; }

int COverClock::IsStaticOC() { return State().staticOc; }

unsigned long COverClock::GetLastError() { return State().lastError; }

void COverClock::ResetOverclockStatus() { State().currentIndex = vantor::kIndexNormal; }

unsigned long COverClock::GetOCType() {
  vantor::RequestBuffer reply;
  switch (vantor::CallOnPrivateConnection(vantor::kSubGetTypes, 0, reply)) {
    case vantor::PrivateCall::kNotOpened:
      return kOcTypeUnknown;
    case vantor::PrivateCall::kFailed:
      return State().staticOc ? 1 : 0;
    case vantor::PrivateCall::kSucceeded:
      break;
  }
  return reply[vantor::kOcTypeOffset];
}

unsigned long COverClock::GetDCType() {
  vantor::RequestBuffer reply;
  if (vantor::CallOnPrivateConnection(vantor::kSubGetTypes, 0, reply) != vantor::PrivateCall::kSucceeded) {
    return kDcTypeUnknown;
  }
  return reply[vantor::kDcTypeOffset];
}

unsigned char COverClock::GetOCStep() {
  vantor::RequestBuffer reply;
  if (vantor::CallOnPrivateConnection(vantor::kSubGetStep, 0, reply) != vantor::PrivateCall::kSucceeded) return 0;
  return StepFromIndex(reply[vantor::kPayloadOffset], vantor::kIndexOc1);
}

unsigned char COverClock::GetDCStep() {
  vantor::RequestBuffer reply;
  if (vantor::CallOnPrivateConnection(vantor::kSubGetStep, 0, reply) != vantor::PrivateCall::kSucceeded) return 0;
  return StepFromIndex(reply[vantor::kPayloadOffset], vantor::kIndexDc1);
}

int COverClock::InformBIOSWhenResume() {
  constexpr BYTE kResumed = 1;
  vantor::RequestBuffer reply;
  return vantor::CallOnPrivateConnection(vantor::kSubResumeNotice, kResumed, reply) == vantor::PrivateCall::kSucceeded
             ? TRUE
             : FALSE;
}

unsigned long COverClock::SetOCStep(unsigned long step, int force, int) {
  if (m_disabled) return 0;
  kd::kVantorLog(L"SetOCStep", static_cast<int>(step));
  OverClockState& s = State();
  if (s.lastError == kOverClockUnsupported) {
    kd::kVantorLog(L"SetOCStep ERROR_UNSUPPORTED");
    return 0;
  }
  if (!s.window) {
    kd::kVantorLog(L"SetOCStep NULL hWnd");
    return 0;
  }
  if (step > GetOCStepCount()) {
    // A step the notebook lacks becomes a return to normal.
    kd::kVantorLog(L"SetOCStep ERROR_INVALID_PARAMETERS");
    step = 0;
  }
  if (!WorkerRunning()) return 0;

  if (step == 0) {
    s.requestedIndex = vantor::kIndexReturnToNormal;
    s.forceFlag = 0;
    if (!Request()) return 0;
    Notify(kOverClockNotifyNormal, 0);
  } else {
    s.forceFlag = force;
    s.requestedIndex = static_cast<BYTE>(step + 1);
    if (vantor::IsOnMains() || force == 1) {
      if (!Request()) return 0;
      Notify(kOverClockNotifyStep, s.requestedIndex);
    } else {
      kd::kVantorLog(L"SetOCStep return due to DC mode");
    }
  }
  kd::kVantorLog(L"SetOCStep completed");
  return 0;
}

unsigned long COverClock::SetDCStep(unsigned long step, int) {
  if (m_disabled) return 0;
  kd::kVantorLog(L"SetDCStep", static_cast<int>(step));
  OverClockState& s = State();
  if (s.lastError == kOverClockUnsupported || s.lastError == kOverClockGenericFunctionError || !s.window) {
    kd::kVantorLog(L"SetDCStep error");
    return 0;
  }
  s.requestedIndex = step == 1 ? vantor::kIndexDc1 : step == 2 ? vantor::kIndexDc2 : vantor::kIndexNormal;
  if (!WorkerRunning()) return 0;

  if (step == 0) {
    kd::kVantorLog(L"SetDCStep normal");
    s.requestedIndex = vantor::kIndexReturnToNormal;
    if (!Request()) return 0;
    Notify(kOverClockNotifyNormal, 0);
  } else {
    if (!Request()) return 0;
    Notify(kOverClockNotifyStep, s.requestedIndex);
  }
  return 0;
}

unsigned long COverClock::SetAutoStep(unsigned long step) {
  if (m_disabled) return 0;
  kd::kVantorLog(L"SetAutoStep", static_cast<int>(step));
  OverClockState& s = State();
  if (s.lastError == kOverClockUnsupported || s.lastError == kOverClockGenericFunctionError || !s.window) {
    kd::kVantorLog(L"SetAutoStep error");
    return 0;
  }
  if (step > s.autoStepCount) {
    kd::kVantorLog(L"SetAutoStep auto step not supported");
    s.lastError = kOverClockInvalidParameters;
    return 0;
  }
  s.requestedIndex = step == 1 ? vantor::kIndexAuto : vantor::kIndexNormal;
  if (!WorkerRunning()) return 0;
  if (!Request()) return 0;
  Notify(step == 1 ? kOverClockNotifyNormal : kOverClockNotifyAutoOff, s.requestedIndex);
  return 0;
}
