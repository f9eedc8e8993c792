// The registry as Windows' own services reach it. A sim-flavour program's
// registry opens pass the platform's access check (the power schemes key
// is the system's: sim/platform/registry_access.cpp); the power manager,
// which runs as the local system account, opens its keys past that check,
// through advapi32's own functions, which this module's imports would
// otherwise bind to the seam in a program linked with the platform.
#pragma once

#include <windows.h>

namespace sim::system_registry {

LONG OpenKey(HKEY root, const wchar_t* path, REGSAM access, HKEY* key);
LONG CreateKey(HKEY root, const wchar_t* path, REGSAM access, HKEY* key, DWORD* disposition);

}  // namespace sim::system_registry
