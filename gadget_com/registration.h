// Registration and unregistration of the whole server: the AppID, the two
// classes (in class-table order) and the type library, machine-wide or, in
// per-user mode, for the current user only.
#pragma once

#include <windows.h>

namespace orbelle {

HRESULT RegisterServer(bool perUser);
HRESULT UnregisterServer(bool perUser);

// True when the DllInstall command line selects per-user mode: the whole
// word "user", in any case.
bool IsPerUserCommandLine(const wchar_t* commandLine);

}  // namespace orbelle
