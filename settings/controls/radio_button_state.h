// The standard button's own state follows a skinned radio's visual state,
// so BM_GETSTATE answers pushed while the radio is pressed or selected.
#pragma once

#include <windows.h>

namespace quillon {

void MirrorRadioState(HWND button, int visualState);

}  // namespace quillon
