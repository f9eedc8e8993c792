// Skinned slider: a channel picture and a thumb picture drawn through their
// magenta masks. It posts the parent kSliderMovingMessage while the thumb is
// dragged and the position changes, and kSliderMovedMessage when a drag ends
// and after each key that moves it; wParam = control id, lParam = position.
// Like a trackbar it answers TBM_GETPOS, TBM_GETRANGEMIN, TBM_GETRANGEMAX,
// TBM_GETTHUMBRECT and TBM_GETCHANNELRECT, so that accessibility tools can
// read the value it shows and find its thumb.
#pragma once

#include <windows.h>

#include "gdi_objects.h"
#include "masked_bitmap.h"
#include "slider_geometry.h"
#include "subclassed_control.h"

inline constexpr UINT kSliderMovingMessage = WM_USER + 9425;  // 10449
inline constexpr UINT kSliderMovedMessage = WM_USER + 9426;   // 10450

class CBitmapSlider : public quillon::SubclassedControl {
 public:
  enum class TextDisplay { None, Value, Percent };

  // Channel and thumb pictures (138, 139); masks from magenta.
  bool SetBitmapChannel(UINT id);
  bool SetBitmapThumb(UINT id);

  void SetRange(int minimum, int maximum);
  void SetPos(int position);
  int GetPos() const noexcept { return m_position; }
  int GetRangeMin() const noexcept { return m_minimum; }
  int GetRangeMax() const noexcept { return m_maximum; }
  void SetPageSize(int size) noexcept { m_pageSize = size; }
  int GetPageSize() const noexcept { return m_pageSize; }
  void SetMargin(int left, int top, int right, int bottom);
  void SetVertical(bool vertical);
  void Enable(bool enabled);
  void SetTextDisplay(TextDisplay display);
  void SetTextColor(COLORREF colour);
  void DrawFocusRect(bool draw);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnButtonDown(LPARAM lParam);
  void OnMouseMove(LPARAM lParam);
  void EndDrag();
  bool OnKeyDown(WPARAM key);
  void Paint(HDC target) override;
  // Where the thumb is drawn, and the band its centre travels along.
  RECT ThumbRect() const;
  RECT ChannelRect() const;
  void DrawValueText(HDC dc, int centre);
  quillon::SliderAxis Axis() const;
  int AlongAxis(LPARAM lParam) const;
  void Notify(UINT message) const;

  quillon::MaskedBitmap m_channel;
  quillon::MaskedBitmap m_thumb;
  int m_minimum = 0;
  int m_maximum = 100;
  int m_position = 0;
  int m_pageSize = 20;
  bool m_vertical = false;
  RECT m_margins = {};
  bool m_enabled = true;
  bool m_drawFocus = true;
  bool m_focused = false;
  bool m_dragging = false;
  int m_dragOffset = 0;
  TextDisplay m_text = TextDisplay::None;
  COLORREF m_textColour = RGB(255, 255, 255);
  quillon::UniqueFont m_font;
};
