#include "kgen_adapt.h"

#include "confirmation_text.h"
#include "notify_messages.h"
#include "power_actions.h"

namespace orbelle {
namespace {

// Workers still running when the object goes get this long, together.
constexpr DWORD kWorkerEndMs = 1000;

// Capability bits of sub-function 3 (reply byte 16).
constexpr BYTE kCapOcStep1 = 0x04;
constexpr BYTE kCapOcStep2 = 0x08;
constexpr BYTE kCapDcStep1 = 0x10;
constexpr BYTE kCapDcStep2 = 0x20;

// Step indexes written.
constexpr BYTE kStepNormal = 1;
constexpr BYTE kStepOc1 = 2;
constexpr BYTE kStepOc2 = 3;
constexpr BYTE kStepDc1 = 4;
constexpr BYTE kStepDc2 = 5;

// Failed type reads: Zenthra falls back to the restart path, Ostrel to none.
constexpr DWORD kOcTypeFallback = 1;
constexpr DWORD kDcTypeFallback = 0;

enum class Follow { kRestart, kShutdown, kSleepS3, kSleepS1 };

// How a type takes effect for a feature: the box texts and what follows.
struct TypeRule {
  DWORD type;
  const wchar_t* keyOn;
  const wchar_t* keyOff;
  Follow follow;
};

constexpr TypeRule kZenthraRules[] = {
    {1, L"ID_Zenthra_3", L"ID_Zenthra_4", Follow::kRestart},
    {3, L"ID_Zenthra_1", L"ID_Zenthra_2", Follow::kSleepS3},
    {4, L"ID_Zenthra_1", L"ID_Zenthra_2", Follow::kSleepS1},
};

constexpr TypeRule kOstrelRules[] = {
    {1, L"ID_Quovi_3", L"ID_Quovi_4", Follow::kRestart},
    {5, L"ID_Quovi_3", L"ID_Quovi_4", Follow::kShutdown},
    {3, L"ID_Quovi_1", L"ID_Quovi_2", Follow::kSleepS3},
    {4, L"ID_Quovi_1", L"ID_Quovi_2", Follow::kSleepS1},
};

template <size_t N>
const TypeRule* FindRule(const TypeRule (&rules)[N], DWORD type) {
  for (const TypeRule& rule : rules) {
    if (rule.type == type) return &rule;
  }
  return nullptr;
}

DWORD OcLevelOf(BYTE caps) { return (caps & kCapOcStep2) ? kStepOc2 : (caps & kCapOcStep1) ? kStepOc1 : 0; }
DWORD DcLevelOf(BYTE caps) { return (caps & kCapDcStep2) ? kStepDc2 : (caps & kCapDcStep1) ? kStepDc1 : 0; }

// Waits for a thread until the deadline while answering the messages other
// threads send to this one's windows: a worker may be sending to the notify
// window.
bool WaitPumpingSentMessages(HANDLE thread, ULONGLONG deadline) {
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    const DWORD wait = ::MsgWaitForMultipleObjectsEx(1, &thread, left, QS_SENDMESSAGE, 0);
    if (wait == WAIT_OBJECT_0) return true;
    if (wait != WAIT_OBJECT_0 + 1) return false;
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

HRESULT CKGenAdapt::Construct() {
  m_comInit = ::CoInitialize(nullptr);
  m_channel.Create();
  if (!m_channel.HasObject()) return S_OK;

  vantor::RequestBuffer buffer;
  m_channel.Identify(buffer);  // its status tells nothing the requests do not
  DWORD status = 0;
  vantor::CKGenFunc::Prepare(buffer, vantor::kSubCapabilities);
  if (m_channel.Call(buffer, &status)) m_ocLevel = OcLevelOf(buffer[vantor::kCapabilityOffset]);
  vantor::CKGenFunc::Prepare(buffer, vantor::kSubCapabilities);
  if (m_channel.Call(buffer, &status)) m_dcLevel = DcLevelOf(buffer[vantor::kCapabilityOffset]);
  vantor::CKGenFunc::Prepare(buffer, vantor::kSubGetTypes);
  m_ocType = m_channel.Call(buffer, &status) ? buffer[vantor::kOcTypeOffset] : kOcTypeFallback;
  vantor::CKGenFunc::Prepare(buffer, vantor::kSubGetTypes);
  m_dcType = m_channel.Call(buffer, &status) ? buffer[vantor::kDcTypeOffset] : kDcTypeFallback;
  return S_OK;
}

CKGenAdapt::~CKGenAdapt() {
  EndWorkers();
  m_channel.Release();
  if (SUCCEEDED(m_comInit)) ::CoUninitialize();
}

void* CKGenAdapt::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == __uuidof(IKGenAdapt)) return static_cast<IKGenAdapt*>(this);
  return nullptr;
}

HRESULT CKGenAdapt::SetOverclockState(VARIANT_BOOL enable) { return StartWorker(Feature::kZenthra, enable); }

HRESULT CKGenAdapt::SetDownclockState(VARIANT_BOOL enable) { return StartWorker(Feature::kOstrel, enable); }

HRESULT CKGenAdapt::GetOverclockState(ULONG* state) {
  ReadStep(state);
  return S_OK;
}

HRESULT CKGenAdapt::GetDownclockState(ULONG* state) {
  ReadStep(state);
  return S_OK;
}

HRESULT CKGenAdapt::get_lockGadget(VARIANT_BOOL* locked) {
  // The flag is 1 (not VARIANT_TRUE) while a box is open, as scripts test it.
  if (locked != nullptr) *locked = m_openBoxes > 0 ? 1 : 0;
  return S_OK;
}

HRESULT CKGenAdapt::put_notifyWnd(ULONG window) {
  m_notifyWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(window));
  return S_OK;
}

void CKGenAdapt::ReadStep(ULONG* state) {
  if (state == nullptr || !m_channel.HasObject()) return;
  vantor::RequestBuffer buffer;
  vantor::CKGenFunc::Prepare(buffer, vantor::kSubGetStep);
  DWORD status = 0;
  if (m_channel.Call(buffer, &status)) *state = buffer[vantor::kPayloadOffset];
}

HRESULT CKGenAdapt::StartWorker(Feature feature, VARIANT_BOOL enable) {
  SweepWorkers();
  auto worker = std::make_unique<Worker>();
  worker->owner = this;
  worker->feature = feature;
  // Each worker carries the request it was started for: a second call
  // must not change what a running one writes.
  worker->enable = enable != VARIANT_FALSE;
  // The thread keeps the library loaded until it has left it.
  HMODULE self = nullptr;
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&WorkerMain), &self)) {
    return S_OK;
  }
  Module().Lock();
  worker->thread.reset(::CreateThread(nullptr, 0, &WorkerMain, worker.get(), 0, nullptr));
  if (!worker->thread) {
    Module().Unlock();
    ::FreeLibrary(self);
    return S_OK;
  }
  m_workers.push_back(std::move(worker));
  return S_OK;
}

DWORD WINAPI CKGenAdapt::WorkerMain(void* parameter) {
  Worker* worker = static_cast<Worker*>(parameter);
  worker->owner->RunSwitch(worker->feature, worker->enable);
  if (::InterlockedExchange(&worker->holdsModuleLock, 0) != 0) Module().Unlock();
  // The worker record belongs to the object; nothing of it is touched now.
  ::FreeLibraryAndExitThread(Module().Instance(), 0);
}

void CKGenAdapt::RunSwitch(Feature feature, bool enable) {
  if (!m_channel.HasObject()) return;
  const bool zenthra = feature == Feature::kZenthra;
  const TypeRule* rule = zenthra ? FindRule(kZenthraRules, m_ocType) : FindRule(kOstrelRules, m_dcType);
  if (rule == nullptr) return;  // types 0 and 2 take effect at once: nothing to guide

  std::unique_ptr<wchar_t[]> text = ReadConfirmationText(enable ? rule->keyOn : rule->keyOff);
  if (!text) return;
  ::InterlockedIncrement(&m_openBoxes);
  const int answer = ::MessageBoxW(nullptr, text.get(), zenthra ? L"VELK Zenthra" : L"VELK Ostrel",
                                   MB_OKCANCEL | MB_ICONINFORMATION);
  text.reset();
  ::InterlockedDecrement(&m_openBoxes);
  HWND notify = m_notifyWindow;
  if (answer != IDOK) {
    if (notify != nullptr) ::SendMessageW(notify, kRefreshRequestMessage, kRefreshCancelled, 0);
    return;
  }

  BYTE step = kStepNormal;
  if (enable) {
    const DWORD level = zenthra ? m_ocLevel : m_dcLevel;
    const bool usable = zenthra ? (level == kStepOc1 || level == kStepOc2) : (level == kStepDc1 || level == kStepDc2);
    if (!usable) return;
    step = static_cast<BYTE>(level);
  }
  vantor::RequestBuffer buffer;
  vantor::CKGenFunc::Prepare(buffer, vantor::kSubSetStep);
  buffer[vantor::kPayloadOffset] = step;
  DWORD status = 0;
  m_channel.Call(buffer, &status);  // a refusal is not detected: what follows still follows

  switch (rule->follow) {
    case Follow::kRestart: RestartOrShutDown(true); break;
    case Follow::kShutdown: RestartOrShutDown(false); break;
    case Follow::kSleepS3: SleepSequence(SleepState::kS3, notify); break;
    case Follow::kSleepS1: SleepSequence(SleepState::kS1, notify); break;
  }
}

void CKGenAdapt::SweepWorkers() {
  for (auto it = m_workers.begin(); it != m_workers.end();) {
    if (::WaitForSingleObject((*it)->thread.get(), 0) == WAIT_OBJECT_0) {
      it = m_workers.erase(it);
    } else {
      ++it;
    }
  }
}

void CKGenAdapt::EndWorkers() {
  // One second for all of them: the script's thread waits here.
  const ULONGLONG deadline = ::GetTickCount64() + kWorkerEndMs;
  for (auto& worker : m_workers) {
    if (!WaitPumpingSentMessages(worker->thread.get(), deadline)) {
      // Still in its box (or stuck): it must not outlive the object.
      ::TerminateThread(worker->thread.get(), 0);
      ::WaitForSingleObject(worker->thread.get(), INFINITE);
    }
    if (::InterlockedExchange(&worker->holdsModuleLock, 0) != 0) Module().Unlock();
  }
  m_workers.clear();
}

}  // namespace orbelle
