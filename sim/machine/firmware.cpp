#include "firmware.h"

#include <cstring>

#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"

namespace sim::firmware {
namespace {

DWORD Read(const wchar_t* name, DWORD fallback) { return ReadMachineDword(SIM_FW_SECTION, name, fallback); }
void Write(const wchar_t* name, DWORD value) { WriteMachineDword(SIM_FW_SECTION, name, value); }

WORD Word(const BYTE* buffer, size_t offset) {
  WORD w;
  std::memcpy(&w, buffer + offset, sizeof(w));
  return w;
}

void PutWord(BYTE* buffer, size_t offset, WORD value) { std::memcpy(buffer + offset, &value, sizeof(value)); }

// The capability bit a step needs; normal needs none.
DWORD CapabilityOf(DWORD step) {
  switch (step) {
    case kStepOc1: return 0x04;
    case kStepOc2: return 0x08;
    case kStepDc1: return 0x10;
    case kStepDc2: return 0x20;
    case kStepAuto: return 0x40;
    default: return 0;
  }
}

bool IsDownclock(DWORD step) { return step == kStepDc1 || step == kStepDc2; }

// A change to or from a downclock step follows the DC type, any other the
// OC type; a return to normal follows the family it leaves.
DWORD TypeFor(DWORD requested, DWORD current) {
  bool downclock = requested == kStepNormal ? IsDownclock(current) : IsDownclock(requested);
  return downclock ? Read(SIM_FW_DC_TYPE, kTypeImmediate) : Read(SIM_FW_OC_TYPE, kTypeImmediate);
}

DWORD Fail(BYTE* buffer, BYTE code) {
  buffer[kReturnCodeOffset] = code;
  return kStatusFailed;
}

DWORD SetStep(BYTE* buffer) {
  const DWORD requested = buffer[kPayloadOffset];
  if (requested < kStepNormal || requested > kStepAuto) return Fail(buffer, kCodeInvalidParameters);
  const DWORD needed = CapabilityOf(requested);
  if (needed != 0 && (Read(SIM_FW_CAPABILITIES, 0) & needed) == 0) return Fail(buffer, kCodeUnsupported);
  const DWORD refuse = Read(SIM_FW_SET_REFUSE_CODE, 0) & 0xFF;
  if (refuse != 0) return Fail(buffer, static_cast<BYTE>(refuse));

  const DWORD current = Read(SIM_FW_STEP, kStepNormal);
  const DWORD type = TypeFor(requested, current);
  const wchar_t* until = DeferredUntil(type);
  if (until == nullptr || requested == current) {
    // Setting the step in force also withdraws a pending change.
    Write(SIM_FW_STEP, requested);
    Write(SIM_FW_PENDING_STEP, 0);
    Write(SIM_FW_PENDING_TYPE, 0);
    journal::Append(L"firmware", L"step", journal::Details().Add(L"step", requested).Add(L"was", current));
  } else {
    Write(SIM_FW_PENDING_STEP, requested);
    Write(SIM_FW_PENDING_TYPE, type);
    journal::Append(L"firmware", L"step-pending",
                    journal::Details().Add(L"step", requested).Add(L"until", until).Add(L"current", current));
  }
  return 0;
}

// The step and type reads, or the injected read failure.
DWORD AnswerRead(BYTE* buffer) {
  if (const DWORD status = Read(SIM_FW_READ_STATUS, 0); status != 0) {
    buffer[kReturnCodeOffset] = kCodeUnsupported;
    return status;
  }
  if (Word(buffer, kSubOffset) == kSubGetStep) {
    buffer[kPayloadOffset] = static_cast<BYTE>(Read(SIM_FW_STEP, kStepNormal));
  } else {
    buffer[kPayloadOffset] = static_cast<BYTE>(Read(SIM_FW_OC_TYPE, 0));
    buffer[kPayloadOffset + 1] = static_cast<BYTE>(Read(SIM_FW_DC_TYPE, 0));
  }
  return 0;
}

DWORD Answer(BYTE* buffer) {
  if (Word(buffer, kMainOffset) != kStepMain) return Fail(buffer, kCodeUnsupported);
  if (Word(buffer, kLengthOffset) != kRequestSize) return Fail(buffer, kCodeInvalidParameters);
  switch (Word(buffer, kSubOffset)) {
    case kSubCapabilities: {
      DWORD status = Read(SIM_FW_CAPABILITY_STATUS, 0);
      if (status != 0) {
        buffer[kReturnCodeOffset] = kCodeUnsupported;
        return status;
      }
      buffer[12] = static_cast<BYTE>(Read(SIM_FW_TEST_BYTE, 0));
      buffer[16] = static_cast<BYTE>(Read(SIM_FW_CAPABILITIES, 0));
      buffer[17] = static_cast<BYTE>(Read(SIM_FW_STATIC_BITS, 0));
      return 0;
    }
    case kSubSetStep: return SetStep(buffer);
    case kSubGetStep:
    case kSubGetTypes: return AnswerRead(buffer);
    case kSubResumeNotice:
      if (buffer[kPayloadOffset] != 1) return Fail(buffer, kCodeInvalidParameters);
      Write(SIM_FW_RESUME_NOTICES, Read(SIM_FW_RESUME_NOTICES, 0) + 1);
      journal::Append(L"firmware", L"resume-notice");
      return 0;
    default: return Fail(buffer, kCodeUnsupported);
  }
}

void JournalRequest(const wchar_t* event, const BYTE* buffer, BYTE argument, DWORD status) {
  journal::Details d;
  d.AddHex(L"main", Word(buffer, kMainOffset)).Add(L"sub", Word(buffer, kSubOffset)).Add(L"arg", argument);
  d.AddHex(L"status", status).AddHex(L"code", buffer[kReturnCodeOffset]);
  // The reply bytes the request reads.
  if (status == 0 && Word(buffer, kMainOffset) == kStepMain) {
    switch (Word(buffer, kSubOffset)) {
      case kSubCapabilities:
        d.AddHex(L"test", buffer[12]).AddHex(L"caps", buffer[16]).AddHex(L"static", buffer[17]);
        break;
      case kSubGetStep: d.Add(L"step", buffer[kPayloadOffset]); break;
      case kSubGetTypes: d.Add(L"oc", buffer[kPayloadOffset]).Add(L"dc", buffer[kPayloadOffset + 1]); break;
      default: break;
    }
  }
  journal::Append(L"kgfnex", event, d);
}

// Applies a pending step when the event is the one it waits for.
void OnLifeEvent(LifeEvent event) {
  const DWORD pending = Read(SIM_FW_PENDING_STEP, 0);
  const DWORD type = Read(SIM_FW_PENDING_TYPE, 0);
  const bool powerCycle = event == LifeEvent::kRestart || event == LifeEvent::kShutdown ||
                          event == LifeEvent::kHibernate;
  bool apply = false;
  switch (type) {
    case kTypeRestart: apply = powerCycle; break;
    case kTypeShutdown: apply = event == LifeEvent::kShutdown || event == LifeEvent::kHibernate; break;
    case kTypeS3: apply = event == LifeEvent::kSleepS3; break;
    case kTypeS1: apply = event == LifeEvent::kSleepS1; break;
    default: break;
  }
  if (pending != 0 && apply) {
    const DWORD was = Read(SIM_FW_STEP, kStepNormal);
    Write(SIM_FW_STEP, pending);
    Write(SIM_FW_PENDING_STEP, 0);
    Write(SIM_FW_PENDING_TYPE, 0);
    journal::Append(L"firmware", L"step",
                    journal::Details().Add(L"step", pending).Add(L"was", was).Add(L"on", LifeEventName(event)));
  }
  // A fan stop is a run-time override; the firmware starts with its own fan control.
  if (powerCycle && Read(SIM_FW_FAN_STOPPED, 0) != 0) {
    Write(SIM_FW_FAN_STOPPED, 0);
    journal::Append(L"firmware", L"fan", journal::Details().Add(L"stopped", 0LL).Add(L"on", LifeEventName(event)));
  }
}

const bool kRegistered = RegisterLifeEventHandler(&OnLifeEvent);

}  // namespace

const wchar_t* DeferredUntil(DWORD type) {
  switch (type) {
    case kTypeRestart: return L"restart";
    case kTypeS3: return L"S3";
    case kTypeS1: return L"S1";
    case kTypeShutdown: return L"shutdown";
    default: return nullptr;
  }
}

DWORD AnswerIdentify(BYTE* buffer) {
  DWORD status = 0;
  if (Word(buffer, kMainOffset) != kIdentifyMain) {
    status = Fail(buffer, kCodeInvalidParameters);
  } else {
    status = Read(SIM_FW_IDENTIFY_STATUS, 0);
    if (status == 0) PutWord(buffer, kPayloadOffset, kStepMain);  // the main function it serves
  }
  JournalRequest(L"identify", buffer, 0, status);
  return status;
}

DWORD AnswerGenericFunction(BYTE* buffer) {
  const BYTE argument = buffer[kPayloadOffset];
  DWORD status = Answer(buffer);
  JournalRequest(L"request", buffer, argument, status);
  return status;
}

State ReadState() {
  State s;
  s.board = ReadMachineString(L"Board", L"Product", L"");
  s.driverPresent = Read(SIM_FW_DRIVER_PRESENT, 1) != 0;
  s.servicePresent = Read(SIM_FW_SERVICE_PRESENT, 1) != 0;
  s.mode = Read(SIM_FW_MODE, 0);
  s.processorLimit = Read(SIM_FW_PROCESSOR_LIMIT, 0);
  s.light = Read(SIM_FW_LIGHT, 0) != 0;
  s.fanStopped = Read(SIM_FW_FAN_STOPPED, 0) != 0;
  s.quietMode = Read(SIM_FW_QUIET_MODE, 0) != 0;
  s.capabilities = Read(SIM_FW_CAPABILITIES, 0);
  s.staticBits = Read(SIM_FW_STATIC_BITS, 0);
  s.ocType = Read(SIM_FW_OC_TYPE, 0);
  s.dcType = Read(SIM_FW_DC_TYPE, 0);
  s.step = Read(SIM_FW_STEP, kStepNormal);
  s.pendingStep = Read(SIM_FW_PENDING_STEP, 0);
  s.pendingType = Read(SIM_FW_PENDING_TYPE, 0);
  s.resumeNotices = Read(SIM_FW_RESUME_NOTICES, 0);
  return s;
}

}  // namespace sim::firmware
