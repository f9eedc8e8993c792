// Skinned radio with a small round picture at its left (the page buttons):
// images 174 normal, 175 selected, 176 hover drawn through their masks over
// what lies beneath; no text, the hand cursor.
#pragma once

#include "banana_btn.h"

class BananaRadioEx : public BananaBtn {
 public:
  // Loads the three images and their masks.
  bool LoadImages();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  quillon::MouseStep Step(const quillon::MouseStates& now, quillon::MouseEvent event, bool inside) const override;
  void Draw(HDC dc, const RECT& rect) override;
  bool PaintsOverBackground() const override { return true; }
  void OnStateChanged() override;

 private:
  quillon::MaskedBitmap m_normal;
  quillon::MaskedBitmap m_selected;
  quillon::MaskedBitmap m_hover;
  bool m_useMask = false;
  HCURSOR m_cursor = ::LoadCursorW(nullptr, IDC_HAND);
};
