// GUID <-> text as the registry and the power API spell it.
#pragma once

#include <windows.h>

#include <string>

namespace kd {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::wstring GuidToString(const GUID& guid);
// "xxxxxxxx-xxxx-...", lower case, no braces (registry value names and data
// of Windows' power keys).
std::wstring GuidToBareString(const GUID& guid);
// Accepts either form, any case; false for anything else.
bool GuidFromString(const wchar_t* text, GUID* guid);

}  // namespace kd
