// The firmware generic-function channel: the IKGFNEX service reached
// through COM, and the 4096-byte request buffer it carries to the firmware.
// Channel lines ("CKGenFunc: ...") are always written.
#pragma once

#include <windows.h>

#include "com_ptr.h"
#include "ikgfnex.h"

namespace vantor {

using kgfnex::kMainIdentify;
using kgfnex::kMainSteps;
using kgfnex::kRequestLength;
using kgfnex::kSubCapabilities;
using kgfnex::kSubSetStep;
using kgfnex::kSubGetStep;
using kgfnex::kSubGetTypes;
using kgfnex::kSubResumeNotice;
using kgfnex::kReturnCodeOffset;
using kgfnex::kPayloadOffset;
using kgfnex::kCodeUnsupported;
using kgfnex::kCodeInvalidParameters;

// Where the replies carry their values.
inline constexpr size_t kTestByteOffset = 12;
inline constexpr size_t kCapabilityOffset = 16;
inline constexpr size_t kStaticBitsOffset = 17;
inline constexpr size_t kOcTypeOffset = 8;
inline constexpr size_t kDcTypeOffset = 9;

using RequestBuffer = BYTE[kKgfnexBufferSize];

class CKGenFunc {
 public:
  // CoCreateInstance of the service; the calling thread has COM initialised.
  HRESULT Create();
  bool HasObject() const { return m_service != nullptr; }
  // The word the logs use for the outcome of Create.
  static const wchar_t* OutcomeWord(HRESULT hr, bool haveObject);

  // The identify request; true when the status is 0.
  bool Identify(RequestBuffer& buffer);
  // Zeroes the buffer and writes the header of a request of sub.
  static void Prepare(RequestBuffer& buffer, WORD sub);
  // Carries a prepared request; true when the status is 0.
  bool Call(RequestBuffer& buffer, DWORD* status);

  void Release() { m_service.Reset(); }

 private:
  kd::ComPtr<IKGFNEX> m_service;
};

enum class PrivateCall { kNotOpened, kFailed, kSucceeded };

// Longest wait for a private call; a service that answers later counts as
// one that could not be reached.
inline constexpr DWORD kPrivateCallTimeoutMs = 2000;

// One request on a connection of its own, opened and closed around it on a
// thread of its own (COM initialised and uninitialised there); reply holds
// the answer.
PrivateCall CallOnPrivateConnection(WORD sub, BYTE payload, RequestBuffer& reply);

// Keeps this library in the process for good: a thread left waiting on the
// service still runs in it.
void KeepLibraryLoaded();

}  // namespace vantor
