// Scheme-wide writes shared by the agent's message handling and its
// provisioning: the switchable-graphics setting in every scheme, and a
// copy of a scheme's values into the Boot scheme.
#pragma once

#include <windows.h>

namespace agent {

enum class PowerSource { kAc, kDc };

// Writes the value index of the switchable-graphics setting into every
// scheme on the system; write errors are ignored.
void WriteSwitchableGraphicsIntoEveryScheme(PowerSource source, DWORD value);

// Copies every AC and DC value that can be read of every setting of every
// subgroup of the scheme into the Boot scheme.
void CopySchemeIntoBootScheme(const GUID& source);

}  // namespace agent
