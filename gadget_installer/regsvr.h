// Registering and unregistering the gadget's COM server with regsvr32.
#pragma once

#include <string>

namespace fennick {

// Runs `regsvr32 /s "<folder>\Orbelle.dll"` (unregister: `/s /u`) and waits
// for it to end; false when it could not be started. Its exit code is not
// examined.
bool RunRegsvr32(const std::wstring& gadgetFolder, bool unregister);

}  // namespace fennick
