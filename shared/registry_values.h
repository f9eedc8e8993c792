// The suite's registry values. Each access opens its key for that one
// access and closes it at once; a key that cannot be opened makes every
// value under it read as absent.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kd::reg {

// Both spellings occur; the registry treats them as one key.
inline constexpr wchar_t kRareroKey[] = L"SOFTWARE\\VELK\\Q5NRarero";
inline constexpr wchar_t kRareroKeyUpper[] = L"SOFTWARE\\VELK\\Q5NRARERO";
inline constexpr wchar_t kRarove2Key[] = L"SOFTWARE\\VELK\\KRV Package\\RAROVE2";
inline constexpr wchar_t kFlyoutKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Applets\\SysTray\\BattMeter\\Flyout";
inline constexpr wchar_t kContextMenuKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\SysTray\\BattMeter\\ContextMenu";
inline constexpr wchar_t kPowerSchemesKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes";
inline constexpr wchar_t kSessionPowerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power";

// One value: where it lives and the access its readers open the key with.
struct Value {
  HKEY root;
  const wchar_t* subkey;
  const wchar_t* name;
  REGSAM readAccess = KEY_QUERY_VALUE;
  REGSAM view = 0;  // KEY_WOW64_32KEY for the 32-bit view
};

inline const Value kShowDMsg{HKEY_LOCAL_MACHINE, kRareroKey, L"ShowDMsg"};
// Its readers open the key for full access; without that, no delay.
inline const Value kBootDelay{HKEY_LOCAL_MACHINE, kRareroKey, L"BootDelay", KEY_ALL_ACCESS};
inline const Value kOcByHotKey{HKEY_LOCAL_MACHINE, kRareroKey, L"OCBYHKEY"};
inline const Value kDisableOcDc{HKEY_LOCAL_MACHINE, kRareroKey, L"DisableOCDC"};
inline const Value kDontShowRareroMsg{HKEY_LOCAL_MACHINE, kRareroKeyUpper, L"DontShowRareroMsg"};
inline const Value kDontShowZenthraMsg{HKEY_LOCAL_MACHINE, kRareroKeyUpper, L"DontShowZenthraMsg"};
inline const Value kDontShowQuoviMsg{HKEY_LOCAL_MACHINE, kRareroKeyUpper, L"DontShowQuoviMsg"};
inline const Value kPasswordOnWakeupAcDisabled{HKEY_CURRENT_USER, kRareroKeyUpper,
                                               L"RequirePasswordOnWakeupACDisabled"};
inline const Value kPasswordOnWakeupDcDisabled{HKEY_CURRENT_USER, kRareroKeyUpper,
                                               L"RequirePasswordOnWakeupDCDisabled"};
inline const Value kRestoreSleepAc{HKEY_CURRENT_USER, kRareroKeyUpper, L"RestoreRareroSleepAC"};
inline const Value kRestoreSleepDc{HKEY_CURRENT_USER, kRareroKeyUpper, L"RestoreRareroSleepDC"};
inline const Value kInformBiosWhenResumed{HKEY_CURRENT_USER, kRareroKeyUpper, L"InformBIOSWhenResumed"};
inline const Value kColorBits{HKEY_CURRENT_USER, kRareroKeyUpper, L"ColorBits"};
inline const Value kHideTaskbar{HKEY_CURRENT_USER, kRareroKeyUpper, L"HideTaskbar"};
inline const Value kRarove2Version{HKEY_LOCAL_MACHINE, kRarove2Key, L"RAROVE2", KEY_QUERY_VALUE, KEY_WOW64_32KEY};
inline const Value kActivePowerScheme{HKEY_LOCAL_MACHINE, kPowerSchemesKey, L"ActivePowerScheme"};
inline const Value kSystemPowerPolicy{HKEY_LOCAL_MACHINE, kSessionPowerKey, L"SystemPowerPolicy"};

inline constexpr DWORD kRarove2MaxBytes = 32;
inline constexpr DWORD kSystemPowerPolicySize = 232;

// A value of the Flyout key: the bare lower-case GUID of a Windows scheme.
Value FlyoutValue(const wchar_t* windowsSchemeName);

// REG_DWORD values. Absent (or of another type or size) reads as nullopt.
std::optional<DWORD> ReadDword(const Value& value);
// True only when the value exists and is exactly 1 ("DontShow..." values).
bool IsExactlyOne(const Value& value);
// Writes create the key if needed; they report success.
bool WriteDword(const Value& value, DWORD data);
bool DeleteValue(const Value& value);

// REG_SZ / REG_EXPAND_SZ values, at most maxBytes of data read.
std::optional<std::wstring> ReadString(const Value& value, DWORD maxBytes = 1024);
// Some readers (the battery meter's slots) expect the text without its
// terminating zero.
enum class Terminator { kInclude, kOmit };
bool WriteString(const Value& value, const std::wstring& data, DWORD type = REG_SZ,
                 Terminator terminator = Terminator::kInclude);

// REG_BINARY values of a known size; absent if the stored size differs.
std::optional<std::vector<BYTE>> ReadBinary(const Value& value, DWORD size);
bool WriteBinary(const Value& value, const std::vector<BYTE>& data);

// Whether the value is there at all, of whatever type and size.
bool Exists(const Value& value);

}  // namespace kd::reg
