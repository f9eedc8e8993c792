// The agent's single owner of its COverClock object. Mode switching and the
// window-message handlers ask it for an overclock, downclock or automatic
// step, at once or after a delay; a delayed request replaces any delayed
// request still waiting, so a quick series of mode changes reaches the
// firmware once, with the last choice.
//
// The window thread, the delayed-apply thread and the delay thread all use
// the one overclock object, whose request and reply state is not made for
// overlapping calls: every call into it goes through this class, one at a
// time.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "over_clock.h"
#include "unique_handle.h"

class CDelayOverclock {
 public:
  // Notification message the overclock object posts to the agent window.
  static constexpr UINT kNotifyMessage = WM_USER + 199;  // 1223
  // A delay of either value means at once.
  static constexpr DWORD kNoDelay = 0;
  static constexpr DWORD kNoDelayAlt = 0xFFFFFFFF;

  CDelayOverclock();
  virtual ~CDelayOverclock();
  CDelayOverclock(const CDelayOverclock&) = delete;
  CDelayOverclock& operator=(const CDelayOverclock&) = delete;

  // 1 when ready, 0 when no overclock object could be made.
  int Init(HWND window);
  // Ends a waiting delay (nothing more is sent) and deletes the overclock
  // object, which stops its worker and un-subclasses the window. Safe to
  // call more than once; the destructor calls it.
  void Release();

  // 1 when a delay was started, 0 when refused or when the delay could not
  // be started, else what COverClock's call answered (always 0).
  unsigned long SetOCStep(unsigned long step, DWORD delay);
  unsigned long SetDCStep(unsigned long step, DWORD delay);
  unsigned long SetAutoStep(unsigned long ignored, DWORD delay);

  // The firmware's current step, kept as the pending one; without an
  // overclock object the pending one.
  unsigned long GetOCStep();
  unsigned long GetDCStep();

  // The overclock object's own answers; 0 (or nothing) without one.
  bool HasOverclock() const { return m_overclock != nullptr; }
  unsigned long GetOCType();
  unsigned long GetDCType();
  unsigned long GetOCStepCount();
  unsigned long GetDCStepCount();
  void ResetOverclockStatus();
  int InformBIOSWhenResume();

 private:
  // Holds the call lock for one call into the overclock object.
  class Call {
   public:
    explicit Call(CDelayOverclock& owner) : m_section(owner.m_calls) { ::EnterCriticalSection(&m_section); }
    ~Call() { ::LeaveCriticalSection(&m_section); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    CRITICAL_SECTION& m_section;
  };

  static bool IsAtOnce(DWORD delay) { return delay == kNoDelay || delay == kNoDelayAlt; }
  bool RestartDelay(DWORD delay);
  static DWORD WINAPI DelayThread(void* start);
  void RunDelay(DWORD delay, unsigned long generation);

  CRITICAL_SECTION m_calls;
  std::unique_ptr<COverClock> m_overclock;
  kd::UniqueHandle m_exitEvent;
  // At most one is non-zero: each request clears the other two.
  std::atomic<unsigned long> m_pendingOc{0};
  std::atomic<unsigned long> m_pendingDc{0};
  std::atomic<unsigned long> m_pendingAuto{0};
  std::atomic<DWORD> m_delay{0};
  // Counts delayed requests: a delay thread whose request is no longer the
  // latest sends nothing, even if it was not yet waiting when it was
  // cancelled.
  std::atomic<unsigned long> m_generation{0};
  kd::UniqueHandle m_delayThread;
};
