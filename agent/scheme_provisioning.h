// The suite's power schemes: one per mode, each a copy of a Windows scheme
// carrying the mode's values from the configuration file.
#pragma once

#include <windows.h>

#include <string>

namespace agent {

// First start for a configuration file: creates the four mode schemes,
// writes their values, applies mode 2, points the battery meter at the
// suite's schemes and marks the file provisioned ("INIT" = 1).
void ProvisionSchemes();

// A mode scheme that has gone missing: copied again from its base scheme
// and named. False for modes other than 1 to 4 or when naming failed.
bool RecreateModeScheme(int mode);

// Seeds the mode's processor indexes, writes its scheme keys (-1 leaves the
// scheme's value alone) into its scheme and regenerates its level keys.
// Refuses modes other than 1 to 4.
bool WriteModeValuesIntoScheme(int mode);

// The sixteen scheme keys of a section of the file at path, battery values
// first; -1, absent or a value the setting cannot take leaves the scheme's
// value alone.
void WriteSchemeKeys(const std::wstring& path, const wchar_t* section, const GUID& scheme);

}  // namespace agent
