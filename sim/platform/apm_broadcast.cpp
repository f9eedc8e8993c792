#include "apm_broadcast.h"

#include <vector>

#include "journal.h"

namespace sim::seam {
namespace {

// Vista gives each program two seconds to prepare for a sleep.
constexpr UINT kAnswerTimeoutMs = 2000;

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

const wchar_t* EventName(WPARAM event) {
  switch (event) {
    case PBT_APMSUSPEND: return L"PBT_APMSUSPEND";
    case PBT_APMRESUMESUSPEND: return L"PBT_APMRESUMESUSPEND";
    case PBT_APMRESUMEAUTOMATIC: return L"PBT_APMRESUMEAUTOMATIC";
    case PBT_APMRESUMECRITICAL: return L"PBT_APMRESUMECRITICAL";
    default: return L"other";
  }
}

}  // namespace

int BroadcastApmEvent(WPARAM event) {
  // Collected first: a receiver may create or destroy windows.
  std::vector<HWND> windows;
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  int answered = 0;
  int queued = 0;
  const DWORD caller = ::GetCurrentThreadId();
  for (HWND hwnd : windows) {
    // The thread that asked for the sleep is inside the power manager's
    // call, not in a message wait: Windows delivers to its windows when it
    // takes messages again, never from within the call.
    if (::GetWindowThreadProcessId(hwnd, nullptr) == caller) {
      queued += ::PostMessageW(hwnd, WM_POWERBROADCAST, event, 0) ? 1 : 0;
      continue;
    }
    DWORD_PTR result = 0;
    if (::SendMessageTimeoutW(hwnd, WM_POWERBROADCAST, event, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerTimeoutMs,
                              &result)) {
      ++answered;
    }
  }
  journal::Append(L"power", L"broadcast",
                  journal::Details()
                      .Add(L"event", EventName(event))
                      .Add(L"windows", static_cast<long long>(windows.size()))
                      .Add(L"answered", answered)
                      .Add(L"queued", queued));
  return answered;
}

}  // namespace sim::seam
