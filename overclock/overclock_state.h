// The library's module-wide state: one object per process is the supported
// use, and a second object shares and overwrites all of this. The caller's
// thread and the worker hand it over through the request and done events;
// the exit flag is the only field both touch without them.
#pragma once

#include <windows.h>

#include "unique_handle.h"

namespace vantor {

// Firmware step indexes. kIndexReturnToNormal never reaches the firmware:
// it asks the worker for a return to normal, written as kIndexNormal.
enum StepIndex : BYTE {
  kIndexReturnToNormal = 0,
  kIndexNormal = 1,
  kIndexOc1 = 2,
  kIndexOc2 = 3,
  kIndexDc1 = 4,
  kIndexDc2 = 5,
  kIndexAuto = 6,
};

struct WorkerLease;

struct OverClockState {
  HWND window = nullptr;
  UINT message = 0;
  DWORD lastError = 0;
  DWORD ocStepCount = 0;
  DWORD dcStepCount = 0;
  DWORD autoStepCount = 0;
  BOOL staticOc = FALSE;
  BOOL gpuStep = FALSE;
  BYTE requestedIndex = 0;
  BYTE currentIndex = 0;
  int forceFlag = 0;
  kd::UniqueHandle requestEvent;
  kd::UniqueHandle doneEvent;
  kd::UniqueHandle worker;
  WorkerLease* lease = nullptr;  // shared with the running worker
  LONG exitFlag = 0;
  WNDPROC previousProc = nullptr;
};

OverClockState& State();

// Clears counts, flags, indexes and the last error before a worker starts.
void ZeroStepState();

}  // namespace vantor
