// Vantor's one export: COverClock moves the notebook between the firmware's
// normal, overclock (OC), downclock (DC) and automatic steps. Each program
// creates one object, bound to its main window, and deletes it at exit.
//
// Exported as a C++ class: the library and both callers are built with the
// same toolchain, so the decorated names and the object layout agree.
#pragma once

#include <windows.h>

#ifdef VANTOR_BUILDING_DLL
#define VANTOR_API __declspec(dllexport)
#else
#define VANTOR_API __declspec(dllimport)
#endif

// What GetLastError reports.
inline constexpr unsigned long kOverClockSuccess = 0;
inline constexpr unsigned long kOverClockGenericFunctionError = 0x80000002;
inline constexpr unsigned long kOverClockUnsupported = 0x80000003;
inline constexpr unsigned long kOverClockInvalidParameters = 0x80000004;
inline constexpr unsigned long kOverClockSwitchStep = 0x80000005;

// wParam of the notification posted to the caller's window after a Set call
// was answered; lParam is the firmware step index requested.
inline constexpr WPARAM kOverClockNotifyNormal = 2;
inline constexpr WPARAM kOverClockNotifyStep = 3;
inline constexpr WPARAM kOverClockNotifyAutoOff = 5;

class VANTOR_API COverClock {
 public:
  // Notifications go to window with message id message.
  COverClock(HWND window, unsigned int message);
  ~COverClock();
  COverClock(const COverClock&) = delete;
  COverClock& operator=(const COverClock& other);

  unsigned long GetOCStepCount();
  unsigned long GetDCStepCount();
  unsigned long GetAutoStepCount();
  int IsStaticOC();
  unsigned long GetLastError();
  void ResetOverclockStatus();

  // Read from the firmware on a connection of the calling thread.
  unsigned long GetOCType();
  unsigned long GetDCType();
  unsigned char GetOCStep();
  unsigned char GetDCStep();

  // Always return 0; the outcome is GetLastError and the notification.
  unsigned long SetOCStep(unsigned long step, int force, int unused);
  unsigned long SetDCStep(unsigned long step, int unused);
  unsigned long SetAutoStep(unsigned long step);

  int InformBIOSWhenResume();

 private:
  int m_disabled;
};
