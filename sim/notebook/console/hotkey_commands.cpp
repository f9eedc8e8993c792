// key and hdmi: what the firmware's hot-key service does when a key is
// pressed or HDMI is plugged. The mode key arrives at the agent's window as
// WM_COMMAND 92; the others as the registered hot-key message with the
// event code in wParam. Both are posted: the service never waits for the
// agent, which may be showing a dialog. "--times N --interval ms" presses
// the key N times with that many milliseconds between posts, as a person
// hammering the key would.
#include <windows.h>

#include <cwchar>

#include "commands.h"
#include "journal.h"
#include "output.h"

namespace notebook {
namespace {

constexpr wchar_t kAgentClass[] = L"CELLWARDEN";
constexpr wchar_t kAgentTitle[] = L"Cellwarden";
constexpr wchar_t kHotkeyMessage[] = L"ACPI Notification through KRVHotkey from BIOS";
constexpr WORD kModeKeyCommand = 92;

struct HotkeyEvent {
  const wchar_t* command;  // notebook.exe command
  const wchar_t* name;     // its argument
  WPARAM code;             // hot-key event code; 0 for the mode key
};

constexpr HotkeyEvent kEvents[] = {
    {L"key", L"mode", 0},
    {L"key", L"boost", 112},
    {L"key", L"graphics", 180},
    {L"hdmi", L"plug", 202},
    {L"hdmi", L"unplug", 203},
};

constexpr unsigned long kMaxTimes = 10000;
constexpr unsigned long kMaxIntervalMs = 60000;

struct Burst {
  unsigned long times = 1;
  unsigned long intervalMs = 0;
};

bool ParseNumber(const std::wstring& text, unsigned long max, unsigned long* value) {
  wchar_t* end = nullptr;
  if (text.empty() || text[0] == L'-') return false;
  *value = std::wcstoul(text.c_str(), &end, 10);
  return end != nullptr && *end == L'\0' && *value <= max;
}

// [--times N] [--interval ms] after the event's name.
bool ParseBurst(const Arguments& arguments, Burst* burst) {
  for (size_t i = 1; i < arguments.size(); i += 2) {
    if (i + 1 >= arguments.size()) return false;
    if (arguments[i] == L"--times") {
      if (!ParseNumber(arguments[i + 1], kMaxTimes, &burst->times) || burst->times == 0) return false;
    } else if (arguments[i] == L"--interval") {
      if (!ParseNumber(arguments[i + 1], kMaxIntervalMs, &burst->intervalMs)) return false;
    } else {
      return false;
    }
  }
  return true;
}

int Deliver(const HotkeyEvent& e) {
  sim::journal::Details details;
  details.Add(L"event", e.name).Add(L"code", static_cast<long long>(e.code));
  HWND agent = ::FindWindowW(kAgentClass, kAgentTitle);
  if (!agent) {
    sim::journal::Append(L"hotkey", e.command, details.Add(L"result", L"no-agent"));
    PrintError(L"the agent window (CELLWARDEN) is not there\n");
    return 1;
  }
  BOOL posted;
  if (e.code == 0) {
    posted = ::PostMessageW(agent, WM_COMMAND, kModeKeyCommand, 0);
  } else {
    const UINT message = ::RegisterWindowMessageW(kHotkeyMessage);
    posted = message != 0 && ::PostMessageW(agent, message, e.code, 0);
  }
  sim::journal::Append(L"hotkey", e.command,
                       details.AddHex(L"window", reinterpret_cast<ULONG_PTR>(agent))
                           .Add(L"result", posted ? L"posted" : L"failed"));
  if (!posted) {
    PrintError(L"the message could not be posted, error " + std::to_wstring(::GetLastError()) + L"\n");
    return 1;
  }
  return 0;
}

int Run(const wchar_t* command, const Arguments& arguments, const wchar_t* usage) {
  Burst burst;
  if (!arguments.empty() && ParseBurst(arguments, &burst)) {
    for (const HotkeyEvent& e : kEvents) {
      if (::lstrcmpW(e.command, command) != 0 || ::lstrcmpiW(e.name, arguments[0].c_str()) != 0) continue;
      for (unsigned long i = 0; i < burst.times; ++i) {
        if (i > 0 && burst.intervalMs > 0) ::Sleep(burst.intervalMs);
        if (const int rc = Deliver(e); rc != 0) return rc;
      }
      return 0;
    }
  }
  PrintError(usage);
  return 2;
}

}  // namespace

int RunKey(const Arguments& arguments) {
  return Run(L"key", arguments, L"usage: notebook key mode|boost|graphics [--times N] [--interval ms]\n");
}

int RunHdmi(const Arguments& arguments) {
  return Run(L"hdmi", arguments, L"usage: notebook hdmi plug|unplug [--times N] [--interval ms]\n");
}

}  // namespace notebook
