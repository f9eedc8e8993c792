// Drives the long runs of tools/soak, each operation finished before the
// next, and prints "ms=<wall time> ops=<operations>" (and what it saw) for
// the script:
//
//   apply <count>                       the settings program's request
//                                       (WM_COMMAND (mode << 16) + 2338),
//                                       modes 1 to 4 in turn, each answered
//   storms <count> <presses> <interval> mode-key presses posted as the
//                                       hot-key service posts them, then the
//                                       one delayed application waited for;
//                                       also prints applications=<n>
//   repaint <count>                     the settings dialog redrawn with
//                                       its children and painted at once
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "command_protocol.h"
#include "journal.h"
#include "mode_table.h"
#include "object_names.h"
#include "unique_handle.h"

namespace {

// Bound for every wait on the programs; never a measure.
constexpr DWORD kGenerousMs = 120000;

class Stopwatch {
 public:
  Stopwatch() {
    ::QueryPerformanceFrequency(&m_frequency);
    ::QueryPerformanceCounter(&m_start);
  }
  long long Ms() const {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return (now.QuadPart - m_start.QuadPart) * 1000 / m_frequency.QuadPart;
  }

 private:
  LARGE_INTEGER m_frequency;
  LARGE_INTEGER m_start;
};

HWND FindOrComplain(const wchar_t* windowClass, const wchar_t* title) {
  HWND window = ::FindWindowW(windowClass, title);
  if (window == nullptr) std::fwprintf(stderr, L"soak_driver: no window \"%ls\"\n", title);
  return window;
}

// Returns once the window's thread has handled what was sent or posted to
// it before (a sent message is taken after those that are being handled).
bool Answers(HWND window) {
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kGenerousMs, &ignored) != 0;
}

bool IsAgentActivation(const sim::journal::Entry& e, DWORD agentPid) {
  return e.pid == agentPid && e.component == L"powrprof" && e.event == L"PowerSetActiveScheme";
}

int ApplyModes(int count) {
  HWND agent = FindOrComplain(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle);
  if (agent == nullptr) return 1;
  const Stopwatch watch;
  for (int i = 0; i < count; ++i) {
    const int mode = 1 + i % kd::modes::kModeCount;
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(agent, WM_COMMAND, kd::protocol::ApplyModeParam(mode), 0, SMTO_NORMAL, kGenerousMs,
                               &answer) ||
        !Answers(agent)) {
      std::fwprintf(stderr, L"soak_driver: the agent did not answer application %d\n", i + 1);
      return 1;
    }
  }
  std::printf("ms=%lld ops=%d\n", watch.Ms(), count);
  return 0;
}

int Storms(int count, int presses, DWORD intervalMs) {
  HWND agent = FindOrComplain(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle);
  if (agent == nullptr) return 1;
  DWORD agentPid = 0;
  ::GetWindowThreadProcessId(agent, &agentPid);
  kd::UniqueHandle lock(::OpenEventW(SYNCHRONIZE, FALSE, kd::names::kModeSwitchEvent));
  if (!lock) {
    std::fwprintf(stderr, L"soak_driver: no mode-switch lock \"%ls\"\n", kd::names::kModeSwitchEvent);
    return 1;
  }
  const sim::journal::Mark start = sim::journal::CurrentMark();
  const Stopwatch watch;
  for (int storm = 0; storm < count; ++storm) {
    const sim::journal::Mark mark = sim::journal::CurrentMark();
    for (int press = 0; press < presses; ++press) {
      if (press > 0 && intervalMs > 0) ::Sleep(intervalMs);
      ::PostMessageW(agent, WM_COMMAND, kd::protocol::ModeHotKeyParam(), 0);
    }
    // The application ends with the scheme's activation and frees the
    // mode-switch lock; the presses were all taken before it began.
    if (!sim::journal::WaitFor(mark, [&](const sim::journal::Entry& e) { return IsAgentActivation(e, agentPid); },
                               kGenerousMs) ||
        ::WaitForSingleObject(lock.get(), kGenerousMs) != WAIT_OBJECT_0 || !Answers(agent)) {
      std::fwprintf(stderr, L"soak_driver: storm %d was not applied\n", storm + 1);
      return 1;
    }
  }
  const long long ms = watch.Ms();
  int applications = 0;
  for (const sim::journal::Entry& e : sim::journal::ReadSince(start)) applications += IsAgentActivation(e, agentPid);
  std::printf("ms=%lld ops=%d applications=%d\n", ms, count * presses, applications);
  return 0;
}

int Repaint(int count) {
  HWND dialog = FindOrComplain(kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle);
  if (dialog == nullptr) return 1;
  const Stopwatch watch;
  for (int i = 0; i < count; ++i) {
    // The dialog's thread paints it and its children before this returns.
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!Answers(dialog) || ::GetUpdateRect(dialog, nullptr, FALSE)) {
      std::fwprintf(stderr, L"soak_driver: the dialog did not paint (repaint %d)\n", i + 1);
      return 1;
    }
  }
  std::printf("ms=%lld ops=%d\n", watch.Ms(), count);
  return 0;
}

bool ReadCount(const wchar_t* text, int* value) {
  wchar_t* end = nullptr;
  const long n = std::wcstol(text, &end, 10);
  if (end == text || *end != L'\0' || n < 0 || n > 1000000) return false;
  *value = static_cast<int>(n);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int count = 0;
  int presses = 0;
  int interval = 0;
  if (argc == 3 && std::wcscmp(argv[1], L"apply") == 0 && ReadCount(argv[2], &count)) return ApplyModes(count);
  if (argc == 3 && std::wcscmp(argv[1], L"repaint") == 0 && ReadCount(argv[2], &count)) return Repaint(count);
  if (argc == 5 && std::wcscmp(argv[1], L"storms") == 0 && ReadCount(argv[2], &count) &&
      ReadCount(argv[3], &presses) && ReadCount(argv[4], &interval)) {
    return Storms(count, presses, static_cast<DWORD>(interval));
  }
  std::fwprintf(stderr,
                L"usage: soak_driver apply <count>\n"
                L"       soak_driver storms <count> <presses> <interval ms>\n"
                L"       soak_driver repaint <count>\n");
  return 2;
}
