// The device list: a multiple-selection list box whose entries show a tick
// picture, ticked = selected. Entries are ticked and read with the list
// box's own selection messages (LB_SETSEL, LB_GETSEL).
#pragma once

#include <windows.h>

#include "gdi_objects.h"
#include "masked_bitmap.h"
#include "subclassed_control.h"

class CMyCheckListbox : public quillon::SubclassedControl {
 public:
  // WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_HASSTRINGS |
  // LBS_OWNERDRAWVARIABLE | LBS_MULTIPLESEL.
  static constexpr DWORD kStyle = 0x50A00068;
  static constexpr DWORD kListStyle = LBS_HASSTRINGS | LBS_OWNERDRAWVARIABLE | LBS_MULTIPLESEL;
  static constexpr int kItemHeight = 16;
  static constexpr COLORREF kTextColour = 0x6C6262;

  // Creates the list as child id of parent in rect and attaches to it.
  bool Create(HWND parent, int id, const RECT& rect);
  // Brush colour of the rows and the empty part of the list.
  void SetBackground(COLORREF colour);
  // Font by face and point size.
  void SetFont(const wchar_t* face, int pointSize);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool HandleParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnAttached() override;

 private:
  void DrawItem(const DRAWITEMSTRUCT& item);

  quillon::UniqueBrush m_brush;
  quillon::UniqueFont m_font;
  quillon::MaskedBitmap m_ticked;
  quillon::MaskedBitmap m_clear;
};
