// Texts of the resource module (the language module, or the program's own
// module when none could be loaded).
#pragma once

#include <windows.h>

#include <string>

namespace quillon {

// The string of that id; empty when the module has none.
std::wstring LoadResourceText(HMODULE module, UINT id);

}  // namespace quillon
