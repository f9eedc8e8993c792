// The dialog's labels and button texts, loaded by string id from the
// resource module.
#pragma once

#include <windows.h>

namespace quillon {

void LoadLabelTexts(HWND dialog, HMODULE resources);

}  // namespace quillon
