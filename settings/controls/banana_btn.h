// Skinned push button: three pictures (normal, hover, pressed) and an
// optional centred text. Attach it to a dialog button; it clicks like one.
#pragma once

#include <windows.h>

#include "gdi_objects.h"
#include "mem_dc.h"
#include "masked_bitmap.h"
#include "mouse_states.h"
#include "subclassed_control.h"

class BananaBtn : public quillon::SubclassedControl {
 public:
  BananaBtn() = default;

  // Pictures by resource id; the button takes their size and its font
  // follows their height.
  bool SetBitmaps(UINT normal, UINT hover, UINT pressed);
  void SetShowText(bool show);
  void SetTextColor(COLORREF colour);
  void SetMargins(int left, int top, int right, int bottom);

  // 0 normal, 1 hover, 2 pressed (radios add 3 selected).
  int GetState() const noexcept { return m_states.state; }
  int GetPreviousState() const noexcept { return m_states.previous; }
  // Sets the visual state from outside (the dialog releasing a radio).
  virtual void SetState(int state);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttached() override;

  // The state table this control follows.
  virtual quillon::MouseStep Step(const quillon::MouseStates& now, quillon::MouseEvent event, bool inside) const;
  // Paints the whole control on dc (a memory context over rect).
  virtual void Draw(HDC dc, const RECT& rect);
  // Whether painting starts from the pixels already on screen.
  virtual bool PaintsOverBackground() const { return false; }
  // Called after the visual state changed.
  virtual void OnStateChanged() {}

  void ResizeTo(SIZE size);
  void DrawText(HDC dc, const RECT& rect);
  const quillon::MouseStates& states() const noexcept { return m_states; }
  void SetStates(const quillon::MouseStates& states) { m_states = states; }

 private:
  void OnMouse(quillon::MouseEvent event, LPARAM lParam);
  void Paint(HDC target) override;
  void RebuildFont();
  bool Inside(LPARAM lParam) const;

  quillon::MouseStates m_states;
  quillon::MaskedBitmap m_pictures[3];
  bool m_showText = false;
  COLORREF m_textColour = RGB(255, 255, 255);
  RECT m_margins = {};
  quillon::UniqueFont m_font;
  bool m_korean = false;
};
