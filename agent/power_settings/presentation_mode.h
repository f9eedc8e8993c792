// Presentation mode: while the active scheme asks for it, a thread keeps
// the system and the display from idling.
#pragma once

#include "my_power_setting.h"
#include "unique_handle.h"

namespace agent {

inline constexpr wchar_t kPresentationExitEventName[] = L"VELKQ5N_PWRSET_PMODE_EXITTHREAD_EVENT";

class CPowerSettingPresentationMode : public CMyPowerSetting {
 public:
  // Stops the keep-awake thread, then the base clean-up.
  ~CPowerSettingPresentationMode() override;

  // Non-zero starts the keep-awake thread unless one runs; 0 stops it.
  int OnPowerSettingChanged(DWORD value) override;
  // The thread's stop event, once notifications are registered.
  void OnMonitoringStarted() override;

 private:
  static DWORD WINAPI KeepAwake(void* stopEvent);
  bool ThreadRuns() const;
  // Signals the event, gives the thread 50 ms, then ends it by force.
  void StopThread();

  kd::UniqueHandle m_thread;
  kd::UniqueHandle m_stopEvent;
};

}  // namespace agent
