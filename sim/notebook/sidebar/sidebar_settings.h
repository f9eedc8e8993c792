// The Sidebar's settings file for the user,
// "%LocalAppData%\Microsoft\Windows Sidebar\Settings.ini": the "Root" keys
// "Section0", "Section1"... list the gadgets in order by the numbers N of
// their sections "Section N", whose "PrivateSetting_GadgetName" is the
// gadget's folder; the Sidebar records a gadget's placement in its section
// and the gadget's hash under "Hashes".
#pragma once

#include <string>
#include <vector>

namespace sidebar {

std::wstring SettingsFile();

// The listed gadgets' folders, in order.
std::vector<std::wstring> ListedFolders();

// Adds a gadget: a new section with its folder, the next order key and its
// hash. A new file gets the Sidebar's "Root" values first.
void RecordGadget(const std::wstring& folder);

// Writes where the gadget of folder was placed (its slot on the shelf).
void RecordPlacement(const std::wstring& folder, long x, long y, long width, long height);

}  // namespace sidebar
