// The notebook's simulated firmware as user-mode parts see it: the answers
// to generic-function requests (which the IKGFNEX service carries to it),
// the overclock and downclock steps with their pending changes, and a view
// of everything it holds for notebook.exe and tests. The ACPI methods are
// evaluated by the KRVACPI driver over the same values (firmware_values.h).
//
// Pending steps are applied on the machine's life-cycle events: this module
// registers a handler (life_cycle.h) in every process that links it.
#pragma once

#include <windows.h>

#include <string>

#include "firmware_values.h"
#include "ikgfnex.h"

namespace sim::firmware {

// Generic-function request buffer, as the maker's interface lays it out.
inline constexpr size_t kRequestSize = kKgfnexBufferSize;
using kgfnex::kMainOffset;
using kgfnex::kSubOffset;
using kgfnex::kLengthOffset;
using kgfnex::kReturnCodeOffset;
using kgfnex::kPayloadOffset;
inline constexpr WORD kIdentifyMain = kgfnex::kMainIdentify;
inline constexpr WORD kStepMain = kgfnex::kMainSteps;
using Sub = kgfnex::Sub;
using kgfnex::kSubCapabilities;
using kgfnex::kSubSetStep;
using kgfnex::kSubGetStep;
using kgfnex::kSubGetTypes;
using kgfnex::kSubResumeNotice;
using kgfnex::kCodeUnsupported;
using kgfnex::kCodeInvalidParameters;

// Status of a request the firmware did not carry out.
inline constexpr DWORD kStatusFailed = 1;

// Step indexes.
enum Step : BYTE {
  kStepNormal = 1,
  kStepOc1 = 2,
  kStepOc2 = 3,
  kStepDc1 = 4,
  kStepDc2 = 5,
  kStepAuto = 6,
};

// When a set step takes effect, by OC or DC type.
enum StepType : DWORD {
  kTypeList = 0,       // at once
  kTypeRestart = 1,    // at the next restart (or power cycle)
  kTypeImmediate = 2,  // at once
  kTypeS3 = 3,         // at the next S3 sleep
  kTypeS1 = 4,         // at the next S1 sleep
  kTypeShutdown = 5,   // at the next shut-down (or hibernation)
};

// Answer one request in place; the result is the status (0 = carried out).
// buffer holds kRequestSize bytes.
DWORD AnswerIdentify(BYTE* buffer);
DWORD AnswerGenericFunction(BYTE* buffer);

// Everything the firmware holds.
struct State {
  std::wstring board;
  bool driverPresent = false;
  bool servicePresent = false;
  DWORD mode = 0;
  DWORD processorLimit = 0;
  bool light = false;
  bool fanStopped = false;
  bool quietMode = false;
  DWORD capabilities = 0;
  DWORD staticBits = 0;
  DWORD ocType = 0;
  DWORD dcType = 0;
  DWORD step = kStepNormal;
  DWORD pendingStep = 0;
  DWORD pendingType = 0;
  DWORD resumeNotices = 0;
};
State ReadState();

// "restart", "S3", ... for a type that defers a step; nullptr when it
// takes effect at once.
const wchar_t* DeferredUntil(DWORD type);

}  // namespace sim::firmware
