/*
 * Sends BM_SETSTATE pushed for pressed or selected and released otherwise; a null button is
 * ignored.
 */
#include "radio_button_state.h"

#include "mouse_states.h"

namespace quillon {

void MirrorRadioState(HWND button, int visualState) {
  if (!button) return;
  const BOOL pushed = visualState == kStatePressed || visualState == kStateSelected;
  ::SendMessageW(button, BM_SETSTATE, pushed, 0);
}

}  // namespace quillon
