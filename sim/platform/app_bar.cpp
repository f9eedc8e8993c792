// SHAppBarMessage: the taskbar's own state comes from the machine's
// "Taskbar" section. Wine has no taskbar under the null driver: it answers
// ABM_GETSTATE with a fixed auto-hide + always-on-top, ignores ABM_SETSTATE
// and places a one-pixel bar at the bottom of its own screen. The messages
// that register and place other app bars still go to Wine's shell32.
#include <windows.h>
#include <shellapi.h>

#include "display_modes.h"
#include "journal.h"
#include "machine_profile.h"

namespace {

constexpr wchar_t kSection[] = L"Taskbar";
// The taskbar's height at 96 dpi: Windows 7's large buttons, Vista's bar.
constexpr LONG kSevenHeight = 40;
constexpr LONG kVistaHeight = 30;
// An auto-hidden taskbar leaves this much of itself on the screen.
constexpr LONG kHiddenVisible = 2;

using ShAppBarMessageFn = UINT_PTR(WINAPI*)(DWORD, PAPPBARDATA);

UINT_PTR RealShAppBarMessage(DWORD message, PAPPBARDATA data) {
  static const ShAppBarMessageFn real = [] {
    HMODULE shell = ::GetModuleHandleW(L"shell32.dll");
    if (shell == nullptr) shell = ::LoadLibraryW(L"shell32.dll");  // stays loaded for the process
    return reinterpret_cast<ShAppBarMessageFn>(
        reinterpret_cast<void*>(::GetProcAddress(shell, "SHAppBarMessage")));
  }();
  return real ? real(message, data) : 0;
}

bool IsWindows7OrLater() { return sim::ReadMachineDword(L"Windows", L"MinorVersion", 1) >= 1; }

// Windows 7's taskbar is always on top and no longer says so.
UINT GetState() {
  UINT state = sim::ReadMachineDword(kSection, L"AutoHide", 0) ? ABS_AUTOHIDE : 0;
  if (!IsWindows7OrLater() && sim::ReadMachineDword(kSection, L"AlwaysOnTop", 1)) state |= ABS_ALWAYSONTOP;
  return state;
}

void SetState(LPARAM state) {
  sim::WriteMachineDword(kSection, L"AutoHide", (state & ABS_AUTOHIDE) ? 1 : 0);
  if (!IsWindows7OrLater()) sim::WriteMachineDword(kSection, L"AlwaysOnTop", (state & ABS_ALWAYSONTOP) ? 1 : 0);
}

// Along the bottom edge of the screen; slid down when auto-hidden.
RECT TaskbarRect() {
  const sim::DisplayMode screen = sim::ReadCurrentDisplayMode();
  const LONG height = IsWindows7OrLater() ? kSevenHeight : kVistaHeight;
  const LONG bottom = static_cast<LONG>(screen.height);
  RECT rc{0, bottom - height, static_cast<LONG>(screen.width), bottom};
  if (sim::ReadMachineDword(kSection, L"AutoHide", 0)) OffsetRect(&rc, 0, height - kHiddenVisible);
  return rc;
}

}  // namespace

extern "C" UINT_PTR WINAPI Sim_SHAppBarMessage(DWORD message, PAPPBARDATA data) {
  if (data == nullptr) return 0;
  sim::journal::Details details;
  UINT_PTR result = 0;
  switch (message) {
    case ABM_GETSTATE:
      result = GetState();
      details.Add(L"message", L"ABM_GETSTATE");
      break;
    case ABM_SETSTATE:
      SetState(data->lParam);
      result = TRUE;  // always, as documented
      details.Add(L"message", L"ABM_SETSTATE").AddHex(L"state", static_cast<ULONG_PTR>(data->lParam));
      break;
    case ABM_GETTASKBARPOS:
      data->rc = TaskbarRect();
      data->uEdge = ABE_BOTTOM;
      result = TRUE;
      details.Add(L"message", L"ABM_GETTASKBARPOS").Add(L"top", data->rc.top).Add(L"bottom", data->rc.bottom);
      break;
    default:
      return RealShAppBarMessage(message, data);
  }
  details.Add(L"result", static_cast<long long>(result));
  sim::journal::Append(L"shell", L"SHAppBarMessage", details);
  return result;
}
