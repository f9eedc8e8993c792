#include "gen_func.h"

#include <cstring>
#include <new>

#include "debug_log.h"
#include "unique_handle.h"

namespace vantor {
namespace {

constexpr DWORD kStatusNotAnswered = 0xFFFFFFFF;

void PutWord(RequestBuffer& buffer, size_t offset, WORD value) { std::memcpy(&buffer[offset], &value, sizeof(value)); }

void LogCallFailure(WORD sub, DWORD status) {
  kd::kGenFuncLog(L"error call generic function. Main", kMainSteps);
  kd::kGenFuncLog(L"error call generic function. Sub", sub);
  kd::kGenFuncLog(L"error call generic function. wBufLength", kRequestLength);
  // 0xFFFFFFFF is the log's "no number": the line carries the text alone.
  kd::kGenFuncLog(L"error call generic function. dwStatus", static_cast<int>(status));
}

PrivateCall CallOnOwnConnection(WORD sub, BYTE payload, RequestBuffer& reply) {
  kd::ComApartment com;
  CKGenFunc channel;  // released before the apartment ends
  const HRESULT hr = channel.Create();
  if (!channel.HasObject()) {
    kd::kGenFuncLog(CKGenFunc::OutcomeWord(hr, false));
    return PrivateCall::kNotOpened;
  }
  if (!channel.Identify(reply)) {
    kd::kGenFuncLog(L"ImpKGFNEx success, generic identify fail");
    return PrivateCall::kNotOpened;
  }
  kd::kGenFuncLog(L"SOK");

  CKGenFunc::Prepare(reply, sub);
  reply[kPayloadOffset] = payload;
  DWORD status = 0;
  if (!channel.Call(reply, &status)) {
    LogCallFailure(sub, status);
    return PrivateCall::kFailed;
  }
  return PrivateCall::kSucceeded;
}

// A private call on a thread of its own, so that a service which never
// answers cannot hold its caller. The caller and the thread each hold a
// reference; whichever lets go last frees it.
struct PrivateJob {
  LONG references = 2;
  WORD sub = 0;
  BYTE payload = 0;
  PrivateCall outcome = PrivateCall::kNotOpened;
  RequestBuffer reply = {};
};

void LetGo(PrivateJob* job) {
  if (::InterlockedDecrement(&job->references) == 0) delete job;
}

DWORD WINAPI RunPrivateJob(void* parameter) {
  auto* job = static_cast<PrivateJob*>(parameter);
  job->outcome = CallOnOwnConnection(job->sub, job->payload, job->reply);
  LetGo(job);
  return 0;
}

}  // namespace

void KeepLibraryLoaded() {
  HMODULE self = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&KeepLibraryLoaded), &self);
}

HRESULT CKGenFunc::Create() {
  return ::CoCreateInstance(CLSID_KGFNEX, nullptr, kKgfnexClassContext, IID_IKGFNEX,
                            reinterpret_cast<void**>(m_service.ReleaseAndGetAddressOf()));
}

const wchar_t* CKGenFunc::OutcomeWord(HRESULT hr, bool haveObject) {
  if (hr == S_OK && haveObject) return L"SOK";
  if (hr == E_NOINTERFACE) return L"E_NOINTER";
  return L"other";
}

bool CKGenFunc::Identify(RequestBuffer& buffer) {
  std::memset(buffer, 0, sizeof(RequestBuffer));
  PutWord(buffer, 0, kMainIdentify);
  if (!m_service) return false;
  DWORD status = kStatusNotAnswered;
  const HRESULT hr = m_service->GenericIdentify(buffer, &status);
  return SUCCEEDED(hr) && status == 0;
}

void CKGenFunc::Prepare(RequestBuffer& buffer, WORD sub) {
  std::memset(buffer, 0, sizeof(RequestBuffer));
  PutWord(buffer, 0, kMainSteps);
  PutWord(buffer, 2, sub);
  PutWord(buffer, 4, kRequestLength);
}

bool CKGenFunc::Call(RequestBuffer& buffer, DWORD* status) {
  *status = kStatusNotAnswered;
  if (!m_service) {
    kd::kGenFuncLog(L"m_lpIKGFNEX is null");
    return false;
  }
  const HRESULT hr = m_service->GenericFunction(buffer, status);
  return SUCCEEDED(hr) && *status == 0;
}

PrivateCall CallOnPrivateConnection(WORD sub, BYTE payload, RequestBuffer& reply) {
  auto* job = new (std::nothrow) PrivateJob;
  if (job == nullptr) return PrivateCall::kNotOpened;
  job->sub = sub;
  job->payload = payload;
  kd::UniqueHandle thread(::CreateThread(nullptr, 0, &RunPrivateJob, job, 0, nullptr));
  if (!thread) {
    delete job;
    return PrivateCall::kNotOpened;
  }
  if (::WaitForSingleObject(thread.get(), kPrivateCallTimeoutMs) != WAIT_OBJECT_0) {
    kd::kGenFuncLog(L"no answer from the generic function service");
    // The thread still runs in this library once the service answers.
    KeepLibraryLoaded();
    LetGo(job);
    return PrivateCall::kNotOpened;
  }
  std::memcpy(reply, job->reply, sizeof(RequestBuffer));
  const PrivateCall outcome = job->outcome;
  LetGo(job);
  return outcome;
}

}  // namespace vantor
