// Power-setting notifications across processes, and the machine-side
// changes that cause them.
//
// A window registered for a setting (RegisterPowerSettingNotification in
// the platform) is recorded under
// HKLM\SOFTWARE\VirtualNotebook\PowerNotifications\<pid>.<n> with the window, the registering thread's
// relay window, the setting and the value last delivered. Whoever changes
// the machine's power state (any process) compares each registration's
// current value with the last one delivered and, when it differs, posts the
// relay message to the relay window: wParam is the registration number n,
// lParam a global atom holding the setting and its new value. The relay, in
// the registering process, builds the POWERBROADCAST_SETTING there and
// sends WM_POWERBROADCAST to the window on the window's own thread.
// Registrations of processes or windows that are gone are dropped.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "machine_profile.h"

namespace sim {

// Windows' three schemes with their settings and values, Balanced active
// (running and stored), the system power policy record; every setting and
// scheme made since is gone. Registered windows hear of what changed for
// them.
void ResetPowerSchemes();

// Plugs or unplugs mains, sets the battery; registered windows hear of the
// power source, the battery percentage and the settings whose active value
// follows the power source.
bool SetPowerSource(const PowerSource& source);

// The display brightness the user set (brightness keys): written into the
// active scheme for the present power source and applied.
bool SetDisplayBrightness(DWORD percent);

// Windows' start after a restart or shut-down: the scheme recorded in
// "ActivePowerScheme" becomes the running one (Balanced, recorded again,
// when it no longer exists); registered windows hear of what changed.
// Journal: machine boot-scheme (scheme, was, recorded, rc).
void BootPowerManager();

}  // namespace sim

namespace sim::power {

inline constexpr wchar_t kRegistrationsKey[] = L"SOFTWARE\\VirtualNotebook\\PowerNotifications";
inline constexpr wchar_t kRelayMessageName[] = L"VirtualNotebook power setting relay";

// The value a registered window would be told for a setting now: the power
// source and battery percentage from the machine, the active scheme and its
// personality, any other setting from the active scheme for the present
// power source.
// False when the setting has no value (unknown setting).
bool CurrentValue(const GUID& setting, std::vector<BYTE>* data);

// Records a registration and delivers the current value to it. Returns the
// registration's key name.
std::wstring AddRegistration(DWORD number, HWND window, HWND relay, const GUID& setting);
void RemoveRegistration(const std::wstring& name);

// Tells every registration whose value changed. Call after the active
// scheme or the power source changed (holding the state lock).
void NotifyChanges(const wchar_t* cause);

// The relay message's payload.
std::wstring EncodePayload(const GUID& setting, const std::vector<BYTE>& data);
bool DecodePayload(const std::wstring& text, GUID* setting, std::vector<BYTE>* data);

}  // namespace sim::power
