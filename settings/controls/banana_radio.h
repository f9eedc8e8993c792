// Skinned radio (the mode buttons): four pictures (normal, hover, pressed,
// selected). A press released inside selects it and tells the parent; the
// dialog releases the others with SetState(0).
#pragma once

#include "banana_btn.h"

class BananaRadio : public BananaBtn {
 public:
  bool SetBitmaps(UINT normal, UINT hover, UINT pressed, UINT selected);
  // Shown while the mouse is over the radio; not owned.
  void SetCursor(HCURSOR cursor) noexcept { m_cursor = cursor; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  quillon::MouseStep Step(const quillon::MouseStates& now, quillon::MouseEvent event, bool inside) const override;
  void Draw(HDC dc, const RECT& rect) override;
  void OnStateChanged() override;

 private:
  quillon::MaskedBitmap m_pictures[4];
  HCURSOR m_cursor = nullptr;
};
