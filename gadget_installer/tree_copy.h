// Copying a gadget folder with everything under it.
#pragma once

#include <string>

namespace fennick {

// Copies every file of source to destination (overwriting) and every
// subfolder recursively, creating the folders; the first failure ends the
// walk and returns false.
bool CopyTree(const std::wstring& source, const std::wstring& destination);

// Deletes a folder with everything under it, silently; an empty path
// deletes nothing.
void DeleteTree(const std::wstring& folder);

}  // namespace fennick
