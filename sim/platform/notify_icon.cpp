// Shell_NotifyIconW: the notification area of the simulated desktop. Wine's
// null driver has no tray to talk to, so the call fails there; here the
// icons and their balloons become machine state (sim/machine/notify_icons.h)
// that every process, the tests and notebook.exe can see.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "journal.h"
#include "notify_icons.h"

namespace {

const wchar_t* MessageName(DWORD message) {
  switch (message) {
    case NIM_ADD: return L"NIM_ADD";
    case NIM_MODIFY: return L"NIM_MODIFY";
    case NIM_DELETE: return L"NIM_DELETE";
    case NIM_SETFOCUS: return L"NIM_SETFOCUS";
    case NIM_SETVERSION: return L"NIM_SETVERSION";
    default: return L"unknown";
  }
}

std::wstring Bounded(const wchar_t* text, size_t chars) { return std::wstring(text, ::wcsnlen(text, chars)); }

// The callback an owner asked for, shaped by the icon's version, posted as
// the tray (another process on Windows) would.
void Notify(const sim::NotifyIcon& icon, UINT event) {
  if (icon.callbackMessage == 0) return;
  HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(icon.window));
  if (icon.version >= NOTIFYICON_VERSION_4) {
    ::PostMessageW(window, icon.callbackMessage, 0, MAKELPARAM(event, icon.id));
  } else {
    ::PostMessageW(window, icon.callbackMessage, icon.id, event);
  }
}

// Takes the members uFlags names into icon; cbSize decides which exist.
// True when a balloon is to be shown.
bool ApplyMembers(const NOTIFYICONDATAW& data, sim::NotifyIcon* icon) {
  const DWORD size = data.cbSize;
  if (data.uFlags & NIF_MESSAGE) icon->callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) icon->icon = reinterpret_cast<ULONG_PTR>(data.hIcon);
  if (data.uFlags & NIF_TIP) icon->tip = Bounded(data.szTip, size >= NOTIFYICONDATAW_V2_SIZE ? 128 : 64);
  if (size < NOTIFYICONDATAW_V2_SIZE) return false;
  if (data.uFlags & NIF_STATE) icon->state = (icon->state & ~data.dwStateMask) | (data.dwState & data.dwStateMask);
  if (!(data.uFlags & NIF_INFO)) return false;
  // An empty text takes the balloon down; a hidden icon shows none.
  const std::wstring text = Bounded(data.szInfo, 256);
  if (text.empty() || (icon->state & NIS_HIDDEN)) {
    icon->balloonShown = false;
    return false;
  }
  icon->balloonShown = true;
  icon->balloonText = text;
  icon->balloonTitle = Bounded(data.szInfoTitle, 64);
  icon->balloonFlags = data.dwInfoFlags;
  return true;
}

// Carries out one request; *balloon is set when it put a balloon up.
BOOL Handle(DWORD message, const NOTIFYICONDATAW& data, sim::journal::Details* details, sim::NotifyIcon* balloon) {
  sim::NotifyIcon probe;
  probe.window = reinterpret_cast<ULONG_PTR>(data.hWnd);
  probe.id = data.uID;
  if (data.cbSize >= NOTIFYICONDATAW_V3_SIZE && (data.uFlags & NIF_GUID)) {
    probe.hasGuid = true;
    probe.guid = data.guidItem;
  }
  sim::NotifyIcon icon;
  const bool exists = sim::FindNotifyIcon(probe, &icon);
  switch (message) {
    case NIM_ADD: {
      if (exists) return FALSE;
      icon = probe;
      icon.ownerPid = ::GetCurrentProcessId();
      const bool shown = ApplyMembers(data, &icon);
      if (!sim::AddNotifyIcon(icon)) return FALSE;
      if (shown) {
        Notify(icon, NIN_BALLOONSHOW);
        *balloon = icon;
      }
      return TRUE;
    }
    case NIM_MODIFY: {
      if (!exists) return FALSE;
      const bool shown = ApplyMembers(data, &icon);
      if (!sim::UpdateNotifyIcon(icon)) return FALSE;
      if (shown) {
        Notify(icon, NIN_BALLOONSHOW);
        *balloon = icon;
      }
      return TRUE;
    }
    case NIM_DELETE:
      if (!exists || !sim::DeleteNotifyIcon(icon)) return FALSE;
      if (icon.balloonShown) Notify(icon, NIN_BALLOONHIDE);
      return TRUE;
    case NIM_SETFOCUS:
      return exists ? TRUE : FALSE;
    case NIM_SETVERSION: {
      if (!exists || data.cbSize < NOTIFYICONDATAW_V2_SIZE) return FALSE;
      const UINT version = data.uVersion;
      details->Add(L"version", version);
      if (version != 0 && version != NOTIFYICON_VERSION && version != NOTIFYICON_VERSION_4) return FALSE;
      icon.version = version;
      return sim::UpdateNotifyIcon(icon) ? TRUE : FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

extern "C" BOOL WINAPI Sim_Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  sim::journal::Details details;
  details.Add(L"message", MessageName(message));
  BOOL result = FALSE;
  sim::NotifyIcon balloon;
  if (data != nullptr && data->cbSize >= NOTIFYICONDATAW_V1_SIZE) {
    details.AddHex(L"window", reinterpret_cast<ULONG_PTR>(data->hWnd)).Add(L"id", data->uID).AddHex(L"flags",
                                                                                                 data->uFlags);
    result = Handle(message, *data, &details, &balloon);
  }
  details.Add(L"result", result);
  sim::journal::Append(L"shell", L"Shell_NotifyIconW", details);
  // The balloon itself is an effect the user sees: one line of its own.
  if (balloon.balloonShown) {
    sim::journal::Append(L"shell", L"balloon",
                         sim::journal::Details()
                             .AddHex(L"window", balloon.window)
                             .Add(L"id", balloon.id)
                             .Add(L"title", balloon.balloonTitle)
                             .Add(L"text", balloon.balloonText)
                             .AddHex(L"infoflags", balloon.balloonFlags));
  }
  return result;
}
