// The power manager's state, kept where Windows keeps it so every process
// sees one machine and it survives restarts:
//
//   HKLM\SYSTEM\CurrentControlSet\Control\Power\User\PowerSchemes
//       "ActivePowerScheme" (REG_SZ, bare lower-case GUID): the scheme the
//                       next start activates
//       <scheme>  "FriendlyName", "Description", "Personality" (base scheme GUID)
//       <scheme>\<subgroup>\<setting>  "ACSettingIndex", "DCSettingIndex"
//   HKLM\SYSTEM\CurrentControlSet\Control\Power\PowerSettings
//       <subgroup>  "FriendlyName", "Description"
//       <subgroup>\<setting>  "FriendlyName", "Description", "Attributes",
//                             "ValueMin", "ValueMax", "ValueIncrement", "ValueUnits"
//       <subgroup>\<setting>\PossibleValues\<index>  "FriendlyName", "Description", "Value"
//       <subgroup>\<setting>\DefaultPowerSchemeValues\<scheme or personality>
//                             "ACSettingIndex", "DCSettingIndex"
//
// The scheme in force (the running scheme) is the power manager's memory,
// kept in the machine state (Machine\PowerManager "RunningScheme"): as on
// Windows, a program that writes "ActivePowerScheme" changes the scheme of
// the next start, not the running one; a start makes the stored scheme the
// running one (BootPowerManager, power_events.h).
//
// A scheme holds only the values written into it; a value never written
// reads as the setting's default for the scheme (or for its personality).
// Results are Win32 error codes, as powrprof gives them. The power manager
// writes its keys as the system does (system_registry.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "unique_handle.h"

namespace sim::power {

inline constexpr wchar_t kSchemesKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes";
inline constexpr wchar_t kSettingsKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Power\\PowerSettings";
inline constexpr wchar_t kActiveSchemeValue[] = L"ActivePowerScheme";

// "381b4222-f694-41f0-9685-ff5bb260df2e": how the power keys name GUIDs.
std::wstring KeyName(const GUID& guid);
// Accepts the bare or the braced form.
bool ParseGuid(const std::wstring& text, GUID* guid);

enum class Source { kAc, kDc };

// What a string field belongs to: a scheme, a subgroup or a setting, chosen
// as powrprof chooses it from which GUIDs are given.
enum class TextField { kFriendlyName, kDescription };

// --- schemes ---
// The running scheme; a machine that has not started since the running
// scheme was kept apart runs the stored one.
DWORD ActiveScheme(GUID* scheme);
// The scheme recorded in "ActivePowerScheme" for the next start.
DWORD StoredActiveScheme(GUID* scheme);
// Activation (PowerSetActiveScheme): the scheme becomes the running and the
// stored one; the caller applies it (power_events.h).
DWORD StoreActiveScheme(const GUID& scheme);
// A start: the scheme becomes the running one, the stored value stays.
DWORD SetRunningScheme(const GUID& scheme);
bool SchemeExists(const GUID& scheme);
// The base scheme a scheme was made from (itself for a base scheme).
GUID SchemePersonality(const GUID& scheme);
// Copies source into a new scheme; when *destination is GUID_NULL a new
// GUID is made and returned there, else that GUID is used (it must not exist).
DWORD DuplicateScheme(const GUID& source, GUID* destination);
DWORD DeleteScheme(const GUID& scheme);
std::vector<GUID> Schemes();
// Creates an empty scheme (factory state and tests).
DWORD CreateScheme(const GUID& scheme, const GUID& personality, const std::wstring& name,
                   const std::wstring& description);

// --- setting definitions ---
bool SubgroupExists(const GUID& subgroup);
bool SettingExists(const GUID& subgroup, const GUID& setting);
std::vector<GUID> Subgroups();
std::vector<GUID> SettingsOf(const GUID& subgroup);
// The subgroup a setting is defined in, if any.
bool FindSubgroupOf(const GUID& setting, GUID* subgroup);
// ERROR_ALREADY_EXISTS when the setting is defined already.
DWORD CreateSetting(const GUID& subgroup, const GUID& setting);
DWORD CreateSubgroup(const GUID& subgroup);
DWORD RemoveSetting(const GUID& subgroup, const GUID& setting);
DWORD ReadAttributes(const GUID& subgroup, const GUID& setting, DWORD* attributes);
DWORD WriteAttributes(const GUID& subgroup, const GUID& setting, DWORD attributes);
// Range settings: name is "ValueMin", "ValueMax" or "ValueIncrement".
DWORD ReadRange(const GUID& subgroup, const GUID& setting, const wchar_t* name, DWORD* value);
DWORD WriteRange(const GUID& subgroup, const GUID& setting, const wchar_t* name, DWORD value);
DWORD ReadUnits(const GUID& subgroup, const GUID& setting, BYTE* buffer, DWORD* size);
DWORD WriteUnits(const GUID& subgroup, const GUID& setting, const BYTE* buffer, DWORD size);

DWORD CreatePossibleSetting(const GUID& subgroup, const GUID& setting, ULONG index);
// name is "FriendlyName", "Description" or "Value".
DWORD ReadPossible(const GUID& subgroup, const GUID& setting, ULONG index, const wchar_t* name, DWORD* type,
                   BYTE* buffer, DWORD* size);
DWORD WritePossible(const GUID& subgroup, const GUID& setting, ULONG index, const wchar_t* name, DWORD type,
                    const BYTE* buffer, DWORD size);

// --- names: scheme, subgroup or setting; subgroup/setting may be null ---
DWORD ReadText(const GUID* scheme, const GUID* subgroup, const GUID* setting, TextField field, BYTE* buffer,
               DWORD* size);
DWORD WriteText(const GUID* scheme, const GUID* subgroup, const GUID* setting, TextField field, const BYTE* buffer,
                DWORD size);

// --- values ---
DWORD ReadValueIndex(const GUID& scheme, const GUID& subgroup, const GUID& setting, Source source, DWORD* index);
DWORD WriteValueIndex(const GUID& scheme, const GUID& subgroup, const GUID& setting, Source source, DWORD index);
DWORD ReadDefaultIndex(const GUID& personality, const GUID& subgroup, const GUID& setting, Source source, DWORD* index);
DWORD WriteDefaultIndex(const GUID& personality, const GUID& subgroup, const GUID& setting, Source source, DWORD index);

// Removes every scheme and setting definition (factory reset).
void EraseAll();

// Serialises changes to the power state across processes, so a change and
// the notifications it causes are not interleaved with another.
class StateLock {
 public:
  StateLock();
  ~StateLock();
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;

 private:
  kd::UniqueHandle m_mutex;
};

}  // namespace sim::power
