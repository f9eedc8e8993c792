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

namespace sim::firmware {

// Generic-function request buffer.
inline constexpr size_t kRequestSize = 4096;
inline constexpr size_t kMainOffset = 0;
inline constexpr size_t kSubOffset = 2;
inline constexpr size_t kLengthOffset = 4;
inline constexpr size_t kReturnCodeOffset = 7;
inline constexpr size_t kPayloadOffset = 8;
inline constexpr WORD kIdentifyMain = 0xFFFF;
inline constexpr WORD kStepMain = 0x41;

enum Sub : WORD {
  kSubCapabilities = 3,
  kSubSetStep = 4,
  kSubGetStep = 7,
  kSubGetTypes = 11,
  kSubResumeNotice = 12,
};

// Return codes in a failed reply.
inline constexpr BYTE kCodeUnsupported = 0x10;
inline constexpr BYTE kCodeInvalidParameters = 0x11;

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
