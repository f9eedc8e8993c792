#include "balloon.h"

#include <windows.h>

#include <shellapi.h>

#include <new>
#include <string>

#include "agent_state.h"
#include "agent_window.h"
#include "debug_log.h"
#include "object_names.h"
#include "string_ids.h"
#include "unique_handle.h"
#include "windows_version.h"

namespace agent {
namespace {

constexpr int kStringChars = 100;
constexpr size_t kTextChars = 255;
constexpr wchar_t kTitle[] = L"Kindlemark Deriri";
constexpr wchar_t kFeatureBullet[] = L"\n  - ";
constexpr LONGLONG kShownFor = -10LL * 10 * 1000 * 1000;  // 10 s, relative, 100 ns units

std::wstring BalloonText(const LanguageModule& language, bool batterySavingDesktop, bool sidebarHidden) {
  std::wstring text = language.LoadText(IDS_BALLOON_INTRO, kStringChars);
  if (batterySavingDesktop) text += kFeatureBullet + language.LoadText(IDS_FEATURE_BATTERY_DESKTOP, kStringChars);
  if (sidebarHidden) {
    text += kFeatureBullet +
            language.LoadText(kd::IsWindows7() ? IDS_HIDE_GADGET : IDS_FEATURE_DEACTIVATE_SIDEBAR, kStringChars);
  }
  text += L'\n' + language.LoadText(IDS_BALLOON_RESTORE, kStringChars);
  if (text.size() > kTextChars) text.resize(kTextChars);
  return text;
}

NOTIFYICONDATAW IconData(HWND window) {
  NOTIFYICONDATAW icon = {};
  icon.cbSize = sizeof(icon);
  icon.hWnd = window;
  icon.uID = kBalloonIconId;
  return icon;
}

// Removes the icon, and its balloon, once the timer fires.
DWORD WINAPI IconRemovalThread(void* parameter) {
  HWND window = static_cast<HWND>(parameter);
  kd::UniqueHandle timer(::CreateWaitableTimerW(nullptr, TRUE, kd::names::kBalloonDeleteTimer));
  if (!timer) return 0;
  LARGE_INTEGER due{};
  due.QuadPart = kShownFor;
  if (!::SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) return 0;
  if (::WaitForSingleObject(timer.get(), INFINITE) == WAIT_OBJECT_0) {
    NOTIFYICONDATAW icon = IconData(window);
    ::Shell_NotifyIconW(NIM_DELETE, &icon);
  }
  return 0;
}

}  // namespace

void ShowBalloon(bool batterySavingDesktop, bool sidebarHidden) {
  const AgentState& a = Agent();
  // Each feature setting reports on its own: a second one within the
  // balloon's ten seconds joins the one already shown instead of being lost.
  static bool shownDesktop = false;
  static bool shownSidebar = false;
  NOTIFYICONDATAW icon = IconData(a.window);
  icon.uFlags = NIF_ICON | NIF_INFO;
  icon.hIcon = ::LoadIconW(nullptr, IDI_INFORMATION);
  icon.dwInfoFlags = NIIF_INFO;
  ::lstrcpynW(icon.szInfoTitle, kTitle, ARRAYSIZE(icon.szInfoTitle));

  LanguageModule language(::GetModuleHandleW(nullptr));
  language.Load(a.directory);
  ::lstrcpynW(icon.szInfo, BalloonText(language, batterySavingDesktop, sidebarHidden).c_str(),
              ARRAYSIZE(icon.szInfo));
  if (::Shell_NotifyIconW(NIM_ADD, &icon)) {
    shownDesktop = batterySavingDesktop;
    shownSidebar = sidebarHidden;
    kd::UniqueHandle thread(::CreateThread(nullptr, 0, IconRemovalThread, a.window, 0, nullptr));
    if (!thread) kd::kAgentLog(L"CreateThread failed", static_cast<int>(::GetLastError()));
    return;
  }
  const bool desktop = shownDesktop || batterySavingDesktop;
  const bool sidebar = shownSidebar || sidebarHidden;
  ::lstrcpynW(icon.szInfo, BalloonText(language, desktop, sidebar).c_str(), ARRAYSIZE(icon.szInfo));
  if (!::Shell_NotifyIconW(NIM_MODIFY, &icon)) {
    kd::kAgentLog(L"balloon not shown");
    return;
  }
  shownDesktop = desktop;
  shownSidebar = sidebar;
  // The removal thread waits on the named timer: its ten seconds start again.
  kd::UniqueHandle timer(::OpenWaitableTimerW(TIMER_MODIFY_STATE, FALSE, kd::names::kBalloonDeleteTimer));
  LARGE_INTEGER due{};
  due.QuadPart = kShownFor;
  if (timer) ::SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE);
}

}  // namespace agent
