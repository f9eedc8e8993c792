#include "overclock_worker.h"

#include "debug_log.h"
#include "gen_func.h"
#include "over_clock.h"
#include "overclock_state.h"
#include "power_source.h"
#include "unique_handle.h"
#include "vga_oc_nv.h"

namespace vantor {
namespace {

// The worker's one request buffer, reused for every request.
RequestBuffer g_buffer;

// Capability bits (reply byte 16) and static bits (byte 17).
constexpr BYTE kCapOc1 = 0x04;
constexpr BYTE kCapOc2 = 0x08;
constexpr BYTE kCapDc1 = 0x10;
constexpr BYTE kCapDc2 = 0x20;
constexpr BYTE kCapAuto1 = 0x40;

bool ExitRequested() { return ::InterlockedCompareExchange(&State().exitFlag, 0, 0) != 0; }

bool Abandoned(WorkerLease* lease) {
  return ::InterlockedCompareExchange(&lease->phase, 0, 0) == kWorkerAbandoned;
}

// What the start-up query found, published only while the object waits.
struct StartUpResult {
  bool ready = false;
  DWORD lastError = 0;
  BYTE capabilities = 0;
  BYTE staticBits = 0;
};

void SignalDone() { ::SetEvent(State().doneEvent.get()); }

void DecodeCapabilities(BYTE capabilities, BYTE staticBits) {
  OverClockState& s = State();
  if (capabilities & kCapOc1) {
    kd::kVantorLog(L"BIOS OC 1");
    s.ocStepCount = 1;
    if (staticBits & kCapOc1) s.staticOc = TRUE;
  }
  if (capabilities & kCapOc2) {
    kd::kVantorLog(L"BIOS OC 2");
    s.ocStepCount = 2;
    if (staticBits & kCapOc2) s.staticOc = TRUE;
  }
  if (capabilities & kCapDc1) {
    kd::kVantorLog(L"BIOS DC 1");
    s.dcStepCount = 1;
  }
  if (capabilities & kCapDc2) {
    kd::kVantorLog(L"BIOS DC 2");
    s.dcStepCount = 2;
  }
  if (capabilities & kCapAuto1) {
    kd::kVantorLog(L"BIOS auto 1");
    s.autoStepCount = 1;
  }
}

// The index the firmware gets for the request, with the GPU's share of it.
BYTE IndexToWrite(BYTE requested) {
  const OverClockState& s = State();
  unsigned long gpuStep = 0;
  BYTE index = kIndexNormal;
  switch (requested) {
    case kIndexOc1:
    case kIndexOc2:
      if (s.forceFlag != 0 || IsOnMains()) {
        index = requested;
        gpuStep = requested - 1u;
      }
      break;
    case kIndexDc1:
    case kIndexDc2:
    case kIndexAuto:
      return requested;
    default:
      break;
  }
  const bool gpuOk = VgaOcNv().SetVGAOCStep(gpuStep) != 0;
  kd::kVantorLog(gpuOk ? L"GPU OC success" : L"GPU OC failed", static_cast<int>(gpuStep));
  return index;
}

// False when the object gave up on the worker while the service kept it.
bool CarryRequest(CKGenFunc& channel, WorkerLease* lease) {
  OverClockState& s = State();
  CKGenFunc::Prepare(g_buffer, kSubSetStep);
  const BYTE index = IndexToWrite(s.requestedIndex);
  kd::kVantorLog(L"Thread Set real index", index);
  g_buffer[kPayloadOffset] = index;
  DWORD status = 0;
  const bool done = channel.Call(g_buffer, &status);
  if (Abandoned(lease)) return false;
  if (done) {
    s.lastError = kOverClockSuccess;
    s.currentIndex = index;
    kd::kVantorLog(L"set success. current step:", index);
    return true;
  }
  switch (g_buffer[kReturnCodeOffset]) {
    case kCodeUnsupported:
      kd::kVantorLog(L"ERROR_UNSUPPORTED");
      s.lastError = kOverClockUnsupported;
      break;
    case kCodeInvalidParameters:
      kd::kVantorLog(L"ERROR_INVALID_PARAMETERS");
      s.lastError = kOverClockInvalidParameters;
      break;
    default:
      kd::kVantorLog(L"ERROR_SWITCH_STEP");
      s.lastError = kOverClockSwitchStep;
      break;
  }
  return true;
}

// Start-up: connect, identify, read the capabilities.
StartUpResult StartUp(CKGenFunc& channel) {
  StartUpResult result;
  const HRESULT hr = channel.Create();
  kd::kVantorLog(CKGenFunc::OutcomeWord(hr, channel.HasObject()));
  if (!channel.HasObject()) {
    kd::kVantorLog(L"create instance failed");
    return result;
  }
  kd::kVantorLog(L"thread start");
  if (!channel.Identify(g_buffer)) {
    kd::kVantorLog(L"generic function error");
    result.lastError = kOverClockGenericFunctionError;
    return result;
  }
  kd::kVantorLog(L"generic function success");
  CKGenFunc::Prepare(g_buffer, kSubCapabilities);
  DWORD status = 0;
  if (!channel.Call(g_buffer, &status)) {
    result.lastError = kOverClockUnsupported;
    return result;
  }
  kd::kVantorLog(L"get oc/dc success");
  kd::kVantorLog(L"test", g_buffer[kTestByteOffset]);
  kd::kVantorLog(L"BIOS", g_buffer[kCapabilityOffset]);
  result.ready = true;
  result.capabilities = g_buffer[kCapabilityOffset];
  result.staticBits = g_buffer[kStaticBitsOffset];
  return result;
}

void Publish(const StartUpResult& result) {
  OverClockState& s = State();
  if (result.lastError != 0) s.lastError = result.lastError;
  if (!result.ready) return;
  DecodeCapabilities(result.capabilities, result.staticBits);
  // The GPU object is initialised after this query by the constructor, so
  // only an earlier object of the process can have made it ready.
  s.gpuStep = VgaOcNv().IsInitialised() ? TRUE : FALSE;
  kd::kVantorLog(L"GPU step:", s.gpuStep);
}

}  // namespace

void LetGo(WorkerLease* lease) {
  if (::InterlockedDecrement(&lease->references) == 0) delete lease;
}

DWORD WINAPI OverClockWorker(void* parameter) {
  auto* lease = static_cast<WorkerLease*>(parameter);
  {
    kd::ComApartment com;
    CKGenFunc channel;  // released before the apartment ends
    const StartUpResult result = StartUp(channel);
    if (::InterlockedCompareExchange(&lease->phase, kWorkerServing, kWorkerStarting) == kWorkerStarting) {
      Publish(result);
      SignalDone();
      OverClockState& s = State();
      while (result.ready && !ExitRequested()) {
        ::WaitForSingleObject(s.requestEvent.get(), INFINITE);
        if (Abandoned(lease)) break;
        kd::kVantorLog(L"Thread Set", s.requestedIndex);
        if (ExitRequested()) break;
        if (!CarryRequest(channel, lease)) break;
        SignalDone();
      }
      if (result.ready) kd::kVantorLog(L"end thread");
    }
    channel.Release();
  }
  LetGo(lease);
  return 0;
}

}  // namespace vantor
