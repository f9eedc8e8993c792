// The notification area of the simulated desktop: the icons programs added
// with Shell_NotifyIconW and the last balloon of each. Kept in the machine's
// "NotifyIcons" section, one subkey per icon, so every process (the seam in
// the program that owns an icon, tests, notebook.exe) sees the same tray and
// a machine reset empties it.
//
// An icon is known by its owner window and id, or, when it was added with a
// GUID, by the GUID alone (as Windows 7 does).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sim {

struct NotifyIcon {
  // Identity.
  unsigned long long window = 0;
  UINT id = 0;
  bool hasGuid = false;
  GUID guid{};
  // What the owner set.
  UINT callbackMessage = 0;
  unsigned long long icon = 0;
  std::wstring tip;
  DWORD state = 0;  // NIS_ bits
  UINT version = 0;
  DWORD ownerPid = 0;
  // The last balloon; balloonShown is false when none is up.
  bool balloonShown = false;
  std::wstring balloonTitle;
  std::wstring balloonText;
  DWORD balloonFlags = 0;  // NIIF_ bits

  // The registry subkey naming the icon.
  std::wstring Key() const;
};

std::vector<NotifyIcon> ReadNotifyIcons();
// Finds the icon with the identity of probe (window and id, or GUID).
bool FindNotifyIcon(const NotifyIcon& probe, NotifyIcon* found);
// Adds a new icon; false when one with that identity exists.
bool AddNotifyIcon(const NotifyIcon& icon);
// Rewrites an existing icon; false when there is none.
bool UpdateNotifyIcon(const NotifyIcon& icon);
bool DeleteNotifyIcon(const NotifyIcon& probe);

}  // namespace sim
