// The agent's confirmation dialogs (switchable graphics, Zenthra, Quovi):
// a text, a "do not show again" check box, OK and Cancel.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

namespace agent {

enum class ConfirmDialog { kSwitchableGraphics, kZenthra, kQuovi };

// True when the user accepted. A dialog of that title already open is
// brought to the front and flashed instead (not accepted); within the
// re-prompt time after an accepted dialog the answer is yes without a
// dialog; a "do not show again" value of 1 accepts without asking. The
// text is the strings of the ids, one per line.
bool Confirm(ConfirmDialog dialog, std::initializer_list<UINT> textIds);

}  // namespace agent
