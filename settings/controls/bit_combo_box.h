// Skinned drop-down list: a face of three masked pieces (left, right with
// the arrow, middle stretched) with the selection's text in white, and
// owner-drawn list items in the colours and frame the dialog sets. Attach
// it before the list is filled: it gives the combo the owner-drawn
// drop-down-list style, recreating the window when the template lacks it.
#pragma once

#include <windows.h>

#include "bit_list_box.h"
#include "masked_bitmap.h"
#include "subclassed_control.h"

class CBitComboBox : public quillon::SubclassedControl {
 public:
  // Style bits the control needs (drop-down list, owner-drawn variable
  // items with strings) and bits it takes away.
  static constexpr DWORD kStyleAdded = 0x223;
  static constexpr DWORD kStyleRemoved = 0xC;

  // Loads the face pieces 150, 151, 152 with their masks.
  bool LoadFace();
  void SetListColours(COLORREF selectedBack, COLORREF selectedText, COLORREF normalBack, COLORREF normalText);
  // Frame pieces of the drop-down list by resource id, 0 for none.
  void SetListFrame(UINT left, UINT right, UINT top, UINT bottom);
  // How far the left piece is shifted out to the left.
  void SetLeftInset(int inset);

  HWND listWindow() const noexcept { return m_list.hwnd(); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool HandleParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnAttached() override;

 private:
  void Paint(HDC target) override;
  void DrawListItem(const DRAWITEMSTRUCT& item);
  // On the list window's own context, over the items.
  void DrawListFrame(HDC dc, int item);
  bool IsOurItem(const DRAWITEMSTRUCT& item) const;

  quillon::MaskedBitmap m_left;
  quillon::MaskedBitmap m_right;
  quillon::MaskedBitmap m_middle;
  quillon::MaskedBitmap m_frame[4];  // left, right, top, bottom
  bool m_useMask = false;
  int m_inset = 0;
  COLORREF m_selectedBack = RGB(0, 0, 128);
  COLORREF m_selectedText = RGB(255, 255, 255);
  COLORREF m_normalBack = RGB(255, 255, 255);
  COLORREF m_normalText = RGB(0, 0, 0);
  CBitListBox m_list;
};
