// Copying the installing user's Sidebar settings for the gadget into the
// default user profile, so every new account starts with the gadget.
#pragma once

#include <string>

namespace fennick {

// profileFolder: the default profile's folder; userSettings: the user's
// settings file; gadgetPath: the installed gadget folder. Failures print
// their line and end the copy.
void CopySettingsToDefaultProfile(const std::wstring& profileFolder, const std::wstring& userSettings,
                                  const std::wstring& gadgetPath);

}  // namespace fennick
