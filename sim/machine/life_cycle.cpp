#include "life_cycle.h"

#include <string>
#include <vector>

#include "journal.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace sim {
namespace {

constexpr wchar_t kActionsSection[] = L"PowerActions";
constexpr wchar_t kShutdownProcessValue[] = L"ShutdownProcess";
constexpr wchar_t kCarrier[] = L"notebook.exe";

std::vector<LifeEventHandler>& Handlers() {
  static std::vector<LifeEventHandler> handlers;
  return handlers;
}

}  // namespace

const wchar_t* LifeEventName(LifeEvent event) {
  switch (event) {
    case LifeEvent::kSleepS1: return L"S1";
    case LifeEvent::kSleepS3: return L"S3";
    case LifeEvent::kHibernate: return L"S4";
    case LifeEvent::kResume: return L"resume";
    case LifeEvent::kRestart: return L"restart";
    case LifeEvent::kShutdown: return L"shutdown";
    case LifeEvent::kLogon: return L"logon";
  }
  return L"?";
}

bool RegisterLifeEventHandler(LifeEventHandler handler) {
  if (handler) Handlers().push_back(handler);
  return true;
}

void OnLifeEvent(LifeEvent event) {
  journal::Append(L"machine", L"life", journal::Details().Add(L"event", LifeEventName(event)));
  for (LifeEventHandler handler : Handlers()) handler(event);
}

bool ShutdownInProgress() {
  const DWORD pid = ReadMachineDword(kActionsSection, kShutdownProcessValue, 0);
  if (pid == 0) return false;
  kd::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
  if (!process || ::WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) return false;
  // A process id reused by another program is no shut-down.
  wchar_t image[MAX_PATH];
  DWORD size = MAX_PATH;
  if (!::QueryFullProcessImageNameW(process.get(), 0, image, &size)) return false;
  const std::wstring path(image, size);
  const size_t slash = path.find_last_of(L'\\');
  return ::lstrcmpiW(path.substr(slash == std::wstring::npos ? 0 : slash + 1).c_str(), kCarrier) == 0;
}

bool WaitForShutdownToEnd(DWORD timeoutMs) {
  if (!ShutdownInProgress()) return true;
  const DWORD pid = ReadMachineDword(kActionsSection, kShutdownProcessValue, 0);
  kd::UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
  return !process || ::WaitForSingleObject(process.get(), timeoutMs) == WAIT_OBJECT_0;
}

void RecordShutdownProcess(DWORD pid) { WriteMachineDword(kActionsSection, kShutdownProcessValue, pid); }

void ClearShutdownProcess(DWORD pid) {
  if (ReadMachineDword(kActionsSection, kShutdownProcessValue, 0) == pid) {
    WriteMachineDword(kActionsSection, kShutdownProcessValue, 0);
  }
}

}  // namespace sim
