/*
 * Closes the desktop sidebar while the setting is non-zero and brings it back when it returns to
 * 0, but only if this object closed it. Closing moves the current user's "Sidebar" Run entry into
 * the object so that the sidebar does not start at next logon. Restarting writes the entry back
 * and launches the sidebar through a scheduled task that stays registered.
 */
#include "sidebar_setting.h"

#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "desktop_icon_view.h"
#include "my_task_scheduler.h"
#include "unique_handle.h"
#include "windows_version.h"

namespace agent {
namespace {

constexpr wchar_t kHostClass61[] = L"SideBar_HTMLHostWindow";
constexpr wchar_t kGadgetClass61[] = L"GadgetHost";
constexpr wchar_t kSidebarTitle[] = L"Windows Sidebar";
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"Sidebar";
constexpr wchar_t kTaskName[] = L"Q5N Sidebar";
constexpr wchar_t kSidebarUnderProgramFiles[] = L"\\Windows Sidebar\\sidebar.exe";

HWND FindSidebar() {
  // Windows 7 is searched by the host window's class; other versions by the window title.
  return kd::IsWindows7() ? ::FindWindowW(kHostClass61, nullptr) : ::FindWindowW(nullptr, kSidebarTitle);
}

std::wstring SidebarProgram() {
  // If the folder lookup fails, the path is just the suffix.
  wchar_t programFiles[MAX_PATH] = L"";
  ::SHGetSpecialFolderPathW(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE);
  return std::wstring(programFiles) + kSidebarUnderProgramFiles;
}

kd::UniqueHkey OpenRunKey(REGSAM access) {
  kd::UniqueHkey user;
  // The key is opened under the current user's hive; any failure returns an empty handle.
  if (::RegOpenCurrentUser(access, user.put()) != ERROR_SUCCESS) return {};
  kd::UniqueHkey run;
  ::RegOpenKeyExW(user.get(), kRunKey, 0, access, run.put());
  return run;
}

}  // namespace

int CPowerSettingSidebar::OnPowerSettingChanged(DWORD value) {
  Log(L"PowerSettingChanged", static_cast<int>(value));
  if (value != 0) {
    HWND sidebar = FindSidebar();
    // No sidebar window means nothing is closed and nothing is remembered, so a later 0 does not
    // restart it.
    if (sidebar == nullptr) return 0;
    Close(sidebar);
    m_closedByUs = 1;
    return 1;
  }
  // A 0 always returns 0, whether or not the sidebar was restarted.
  if (m_closedByUs) Restart();
  m_closedByUs = 0;
  return 0;
}

void CPowerSettingSidebar::Close(HWND sidebar) {
  if (kd::IsWindows7()) {
    // On Windows 7 the gadget host window is closed rather than the found host window, and the
    // desktop is refreshed afterwards.
    if (HWND gadgets = ::FindWindowW(kGadgetClass61, nullptr)) ::PostMessageW(gadgets, WM_CLOSE, 0, 0);
    RefreshDesktop(FindDesktopIconView());
  } else {
    ::PostMessageW(sidebar, WM_CLOSE, 0, 0);
  }
  TakeRunEntry();
}

void CPowerSettingSidebar::Restart() {
  RestoreRunEntry();
  const std::wstring program = SidebarProgram();
  bool added = false;
  // RunTask balances this initialisation itself.
  if (SUCCEEDED(::CoInitialize(nullptr))) {
    CMyTaskScheduler scheduler;
    // With waitAndDelete false the task is left registered and replaced by name at the next
    // restart.
    added = scheduler.RunTask(kTaskName, program.c_str(), nullptr, false);
  }
  Log(added ? L"add sidebar task success" : L"add sidebar task failed");
}

void CPowerSettingSidebar::TakeRunEntry() {
  kd::UniqueHkey run = OpenRunKey(KEY_READ);
  DWORD type = 0;
  DWORD bytes = 0;
  // The first query only learns the type and the size; a value that is not REG_SZ is left alone.
  if (!run || ::RegQueryValueExW(run.get(), kRunValue, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return;
  }
  // The extra character guarantees a terminator; for example, 20 bytes gives 11 characters.
  std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(run.get(), kRunValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes) !=
      ERROR_SUCCESS) {
    return;
  }
  kd::UniqueHkey user;
  if (::RegOpenCurrentUser(KEY_SET_VALUE, user.put()) != ERROR_SUCCESS) return;
  // The text is kept only after the delete succeeds, so a failed delete leaves nothing to restore.
  if (::RegDeleteKeyValueW(user.get(), kRunKey, kRunValue) != ERROR_SUCCESS) return;
  // A second close while hidden finds no entry and keeps the first one's.
  m_runEntry = data.data();
  m_runEntryTaken = true;
}

void CPowerSettingSidebar::RestoreRunEntry() {
  if (!m_runEntryTaken) return;
  kd::UniqueHkey run = OpenRunKey(KEY_SET_VALUE);
  if (run) {
    ::RegSetValueExW(run.get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(m_runEntry.c_str()),
                     static_cast<DWORD>((m_runEntry.size() + 1) * sizeof(wchar_t)));
  }
  // Cleared even when the key could not be opened, so the entry is not written later.
  m_runEntryTaken = false;
  m_runEntry.clear();
}

}  // namespace agent
