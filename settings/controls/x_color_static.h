// Label in its own colours and font. With the transparent extended style it
// draws over what lies beneath; otherwise on its background colour.
#pragma once

#include <windows.h>

#include "gdi_objects.h"
#include "subclassed_control.h"

class CXColorStatic : public quillon::SubclassedControl {
 public:
  void SetTextColor(COLORREF colour);
  void SetBackgroundColor(COLORREF colour);
  // Font by face and point size.
  void SetFont(const wchar_t* face, int pointSize, bool bold);
  // Drawn centred instead of the text; not owned.
  void SetIcon(HICON icon);
  void SetMargins(int x, int y);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttached() override;

 private:
  void Paint(HDC target) override;
  void CopyFont(HFONT source);
  bool Transparent() const;
  void Redraw();

  COLORREF m_textColour = ::GetSysColor(COLOR_BTNTEXT);
  COLORREF m_backColour = ::GetSysColor(COLOR_BTNFACE);
  quillon::UniqueFont m_font;
  HICON m_icon = nullptr;
  int m_marginX = 0;
  int m_marginY = 0;
};
