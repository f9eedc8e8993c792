// The channel worker: owns the long-lived generic-function connection,
// reads the firmware's step capabilities at start-up and then carries one
// set request at a time from the caller's thread to the firmware.
#pragma once

#include <windows.h>

namespace vantor {

// Where the object and its worker stand with each other. The object stops
// waiting for a worker stuck on a service that does not answer; the
// worker, once free, sees that and leaves without touching the object's
// state, which may by then belong to another object.
enum WorkerPhase : LONG {
  kWorkerStarting,   // the start-up query runs; the object waits for it
  kWorkerServing,    // the query's result is published; requests follow
  kWorkerAbandoned,  // the object no longer waits for this worker
};

struct WorkerLease {
  LONG references = 2;  // the object's and the worker's
  LONG phase = kWorkerStarting;
};

// Drops one reference; the last frees the lease.
void LetGo(WorkerLease* lease);

// The thread procedure; its parameter is the WorkerLease.
DWORD WINAPI OverClockWorker(void* lease);

}  // namespace vantor
