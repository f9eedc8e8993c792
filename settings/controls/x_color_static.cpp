/*
 * Draws a static label entirely by itself, in its own colours, font, margins and optional centred
 * icon. Attaching it copies the control's current font, and each setter stores its value and then
 * calls Redraw. HandleMessage sends paint messages to Paint, which draws into a memory DC, and
 * repaints after text, font and enable changes. The transparent extended style switches both
 * painting and Redraw between drawing over the parent and filling with the background colour.
 */
#include "x_color_static.h"

#include <string>

#include "mem_dc.h"

void CXColorStatic::OnAttached() {
  // Starts from the font the dialog gave the static, so the label looks unchanged until SetFont is
  // called.
  CopyFont(reinterpret_cast<HFONT>(::SendMessageW(hwnd(), WM_GETFONT, 0, 0)));
}

// Copies the font's LOGFONT into a font of its own, so m_font does not depend on how long source
// lives. A null source falls back to the stock GUI font and then to ANSI_VAR_FONT.
void CXColorStatic::CopyFont(HFONT source) {
  if (!source) source = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  if (!source) source = static_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT));
  LOGFONTW font = {};
  if (::GetObjectW(source, sizeof(font), &font)) m_font.reset(::CreateFontIndirectW(&font));
}

void CXColorStatic::SetTextColor(COLORREF colour) {
  m_textColour = colour;
  Redraw();
}

void CXColorStatic::SetBackgroundColor(COLORREF colour) {
  m_backColour = colour;
  Redraw();
}

void CXColorStatic::SetFont(const wchar_t* face, int pointSize, bool bold) {
  quillon::WindowDc screen(nullptr);
  // A negative height asks for character height in pixels. For example, 9 points at 96 dpi gives
  // -MulDiv(9, 96, 72) = -12.
  const int height = -::MulDiv(pointSize, ::GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
  quillon::UniqueFont font(::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                         DEFAULT_PITCH | FF_SWISS, face));
  // If creation fails, the previous font stays in use.
  if (font) m_font = std::move(font);
  Redraw();
}

void CXColorStatic::SetIcon(HICON icon) {
  m_icon = icon;
  Redraw();
}

void CXColorStatic::SetMargins(int x, int y) {
  m_marginX = x;
  m_marginY = y;
  Redraw();
}

bool CXColorStatic::Transparent() const {
  return (::GetWindowLongPtrW(hwnd(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
}

void CXColorStatic::Redraw() {
  if (!hwnd()) return;
  // An opaque label paints over its whole area, so repainting the label alone is enough.
  if (!Transparent()) {
    RepaintNow();
    return;
  }
  // The old text is part of what lies beneath until the parent paints
  // that area again.
  HWND parent = ::GetParent(hwnd());
  RECT area;
  ::GetWindowRect(hwnd(), &area);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
  ::RedrawWindow(parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

LRESULT CXColorStatic::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  // Paint messages are handled before the switch, so they never reach Default.
  if (HandlePaintMessage(message, wParam, &painted)) return painted;
  switch (message) {
    case WM_SETTEXT: {
      // Stored without the static's own painting, then drawn our way.
      const LRESULT result = ::DefWindowProcW(hwnd(), message, wParam, lParam);
      Redraw();
      return result;
    }
    case WM_SETFONT:
      CopyFont(reinterpret_cast<HFONT>(wParam));
      // The low word of lParam is the redraw flag of WM_SETFONT.
      if (LOWORD(lParam)) Redraw();
      return 0;
    case WM_ENABLE:
      Redraw();
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

void CXColorStatic::Paint(HDC target) {
  RECT client;
  ::GetClientRect(hwnd(), &client);
  const bool transparent = Transparent();
  // In transparent mode the memory DC is created with the transparent flag and no background fill
  // is done, so the parent's pixels stay under the text.
  CMemDC memory(target, &client, transparent);
  if (!transparent) {
    quillon::UniqueBrush back(::CreateSolidBrush(m_backColour));
    ::FillRect(memory, &client, back.get());
  }
  if (m_icon) {
    const int cx = ::GetSystemMetrics(SM_CXICON);
    const int cy = ::GetSystemMetrics(SM_CYICON);
    ::DrawIconEx(memory, (client.right - cx) / 2, (client.bottom - cy) / 2, m_icon, cx, cy, 0, nullptr, DI_NORMAL);
    return;
  }

  // The extra character leaves room for the terminator; the string is then cut to the count
  // actually copied.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd())) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(hwnd(), text.data(), static_cast<int>(text.size()))));
  const LONG_PTR style = ::GetWindowLongPtrW(hwnd(), GWL_STYLE);
  UINT format = DT_NOPREFIX;
  const LONG_PTR align = style & SS_TYPEMASK;
  if (align == SS_CENTER) {
    format |= DT_CENTER;
  } else if (align == SS_RIGHT) {
    format |= DT_RIGHT;
  } else {
    format |= DT_LEFT;
  }
  // SS_CENTERIMAGE gives one vertically centred line; otherwise the text wraps at word breaks.
  format |= (style & SS_CENTERIMAGE) ? (DT_VCENTER | DT_SINGLELINE) : DT_WORDBREAK;

  RECT place = client;
  ::OffsetRect(&place, m_marginX, m_marginY);
  // Restores the DC's mode, colour and font after drawing.
  quillon::SavedDcState state(memory);
  quillon::SelectedObject font(memory, m_font.get());
  ::SetBkMode(memory, TRANSPARENT);
  ::SetTextColor(memory, m_textColour);
  ::DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &place, format);
}
