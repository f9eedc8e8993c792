// The configuration file "Q5N.INI": where it is and how it is read and
// written. A missing file, section or key yields the caller's default.
#pragma once

#include <string>

namespace kd::config {

inline constexpr wchar_t kGeneralSection[] = L"Q5N";

// Keys of the general section.
inline constexpr wchar_t kKeyInit[] = L"INIT";
inline constexpr wchar_t kKeyOcByHotKey[] = L"OCBYHKEY";
inline constexpr wchar_t kKeyAutoClock[] = L"AUTOCLOCK";
inline constexpr wchar_t kKeyTurbo[] = L"TURBO";
inline constexpr wchar_t kKeyWallpaper[] = L"WALLPAPER";
inline constexpr wchar_t kKeyWallpaperStyle[] = L"WallpaperStyle";
inline constexpr wchar_t kKeyDcCpuCount[] = L"DCCPU";
inline constexpr wchar_t kKeyAcCpuCount[] = L"ACCPU";
inline constexpr wchar_t kKeyPstcError[] = L"PSTC";
inline constexpr wchar_t kKeyLaunchPoint[] = L"LaunchPoint";

// Keys of the mode sections (the scheme keys are in power_guids.h).
inline constexpr wchar_t kKeyAcCpu[] = L"ACCPU";
inline constexpr wchar_t kKeyDcCpu[] = L"DCCPU";
inline constexpr wchar_t kKeyAcOverclock[] = L"ACOVERCLOCK";
inline constexpr wchar_t kKeyDcOverclock[] = L"DCOVERCLOCK";
inline constexpr wchar_t kKeyAcDownclock[] = L"ACDOWNCLOCK";
inline constexpr wchar_t kKeyDcDownclock[] = L"DCDOWNCLOCK";
inline constexpr int kDeviceCount = 12;
inline constexpr int kDeviceDefault = 99;  // absent device key: enable it
inline constexpr int kCpuLevelUnset = -1;
inline constexpr int kInitNeverProvisioned = 0;
inline constexpr int kInitProvisioned = 1;
inline constexpr int kInitFirstStart = 2;

// "ACCPU0".."ACCPU3" / "DCCPU0".."DCCPU3" and "ACDevice%d" / "DCDevice%d".
std::wstring CpuLevelKey(bool ac, int index);
std::wstring DeviceKey(bool ac, int device);

// The all-users file, "%s\\Q5N\\Q5N.INI" under the all-users profile
// directory.
std::wstring PrimaryConfigPath();

// The location rule: the primary file unless its [Q5N] "INIT" reads 0 or
// is missing, then "Q5N.INI" in programDir.
std::wstring ResolveConfigPath(const std::wstring& primaryPath, const std::wstring& programDir);

// Directory of the running program, without the trailing backslash.
std::wstring ProgramDirectory();

// The file this process uses, decided on first use and kept for its lifetime.
const std::wstring& ConfigPath();

// Reads and writes on the file of ConfigPath().
int ReadInt(const wchar_t* section, const wchar_t* key, int defaultValue);
std::wstring ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                        size_t maxChars = 520);
void WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value);
void WriteInt(const wchar_t* section, const wchar_t* key, int value);

// The same on an explicit file, for the few places that always use the
// primary file.
int ReadIntFrom(const std::wstring& path, const wchar_t* section, const wchar_t* key, int defaultValue);
std::wstring ReadStringFrom(const std::wstring& path, const wchar_t* section, const wchar_t* key,
                            const wchar_t* defaultValue, size_t maxChars = 520);
// False when the file could not be written; most callers need not know.
bool WriteStringTo(const std::wstring& path, const wchar_t* section, const wchar_t* key, const wchar_t* value);
void WriteIntTo(const std::wstring& path, const wchar_t* section, const wchar_t* key, int value);

}  // namespace kd::config
