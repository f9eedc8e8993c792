// The agent's single owner of its COverClock object. Mode switching and the
// window-message handlers ask it for an overclock, downclock or automatic
// step, at once or after a delay; a delayed request replaces any delayed
// request still waiting, so a quick series of mode changes reaches the
// firmware once, with the last choice.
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

  CDelayOverclock() = default;
  virtual ~CDelayOverclock();
  CDelayOverclock(const CDelayOverclock&) = delete;
  CDelayOverclock& operator=(const CDelayOverclock&) = delete;

  // 1 when ready, 0 when no overclock object could be made.
  int Init(HWND window);

  // 1 when a delay was started, 0 when refused, else what COverClock's call
  // answered (always 0).
  unsigned long SetOCStep(unsigned long step, DWORD delay);
  unsigned long SetDCStep(unsigned long step, DWORD delay);
  unsigned long SetAutoStep(unsigned long ignored, DWORD delay);

  // The firmware's current step, kept as the pending one; without an
  // overclock object the pending one.
  unsigned long GetOCStep();
  unsigned long GetDCStep();

  COverClock* overclock() const { return m_overclock.get(); }

 private:
  static bool IsAtOnce(DWORD delay) { return delay == kNoDelay || delay == kNoDelayAlt; }
  void RestartDelay(DWORD delay);
  static DWORD WINAPI DelayThread(void* start);
  void RunDelay(DWORD delay, unsigned long generation);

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
