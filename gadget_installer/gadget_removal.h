// Taking this suite's gadget out of a Sidebar settings file: its sections,
// their order keys (the later ones moved down so they stay consecutive)
// and its "Hashes" key. Other gadgets' settings stay as they were.
#pragma once

#include <string>

namespace fennick {

// Removes the order key holding value from the file's "Root" section;
// true when one was removed.
bool RemoveOrderKey(const std::wstring& file, const std::wstring& value);

// Removes the gadget from the file in place; true when anything changed.
bool RemoveGadgetSections(const std::wstring& file);

// Removes the gadget from a settings file through a copy that replaces the
// file only when the removal is complete. A missing file is left missing.
void RemoveGadgetFromSettings(const std::wstring& file);

}  // namespace fennick
