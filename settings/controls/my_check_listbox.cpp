/*
 * Creates or adopts a list box and forces it to variable-height owner drawing with multiple
 * selection. It answers the parent's WM_MEASUREITEM, WM_DRAWITEM and WM_CTLCOLORLISTBOX for this
 * list through the parent watch. Each row is drawn in its own memory buffer with the tick or clear
 * picture, then the item text.
 */
#include "my_check_listbox.h"

#include <string>

#include "mem_dc.h"
#include "skin_ids.h"

namespace {

constexpr int kPictureSize = 16;
constexpr int kTextGap = 4;

}  // namespace

bool CMyCheckListbox::Create(HWND parent, int id, const RECT& rect) {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  // The new window takes the parent's module instance. If attaching fails, the window is destroyed
  // so that no unattached list remains.
  HWND list = ::CreateWindowExW(0, L"LISTBOX", L"", kStyle, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                instance, nullptr);
  if (!list) return false;
  if (AttachWindow(list)) return true;
  ::DestroyWindow(list);
  return false;
}

void CMyCheckListbox::OnAttached() {
  WatchParent();
  // WatchParent comes first because ForceStyle may recreate the window with these styles, and the
  // parent watch still finds the new window by its id.
  ForceStyle(kListStyle, LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL);
  m_brush.reset(::CreateSolidBrush(::GetSysColor(COLOR_WINDOW)));
  m_ticked.Load(instance(), IDB_CHECK_TICKED, false);
  m_clear.Load(instance(), IDB_CHECK_CLEAR, false);
}

void CMyCheckListbox::SetBackground(COLORREF colour) {
  m_brush.reset(::CreateSolidBrush(colour));
  ::InvalidateRect(hwnd(), nullptr, TRUE);
}

void CMyCheckListbox::SetFont(const wchar_t* face, int pointSize) {
  quillon::WindowDc screen(nullptr);
  // Points become a negative pixel height, which asks for the character height: 9 points on a
  // 96-dpi screen give MulDiv(9, 96, 72) = 12, so -12.
  const int height = -::MulDiv(pointSize, ::GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
  quillon::UniqueFont font(::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                         DEFAULT_PITCH | FF_SWISS, face));
  if (!font) return;
  ::SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  // The list held the old font until now; it may go.
  m_font = std::move(font);
}

LRESULT CMyCheckListbox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(hwnd(), &client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, m_brush.get());
      return 1;
    }
    case WM_PRINTCLIENT:
      // The list box paints into a given context through WM_PAINT.
      return Default(WM_PAINT, wParam, 0);
    default:
      return Default(message, wParam, lParam);
  }
}

bool CMyCheckListbox::HandleParentMessage(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure->CtlType != ODT_LISTBOX || static_cast<int>(measure->CtlID) != id()) return false;
      measure->itemHeight = kItemHeight;
      *result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType != ODT_LISTBOX || item->hwndItem != hwnd()) return false;
      DrawItem(*item);
      *result = TRUE;
      return true;
    }
    case WM_CTLCOLORLISTBOX:
      if (reinterpret_cast<HWND>(lParam) != hwnd()) return false;
      *result = reinterpret_cast<LRESULT>(m_brush.get());
      return true;
    default:
      return false;
  }
}

void CMyCheckListbox::DrawItem(const DRAWITEMSTRUCT& item) {
  // Id -1 names no item, so there is nothing to draw.
  if (item.itemID == static_cast<UINT>(-1)) return;
  CMemDC memory(item.hDC, &item.rcItem, false);
  ::FillRect(memory, &item.rcItem, m_brush.get());
  // LB_GETSEL is positive only for a selected entry, so only selected entries get the tick. The
  // picture is centred: a 20-pixel row puts the 16-pixel picture 2 pixels down.
  const bool ticked = ::SendMessageW(hwnd(), LB_GETSEL, item.itemID, 0) > 0;
  const RECT& row = item.rcItem;
  (ticked ? m_ticked : m_clear).Draw(memory, row.left, row.top + (row.bottom - row.top - kPictureSize) / 2);

  const LRESULT length = ::SendMessageW(hwnd(), LB_GETTEXTLEN, item.itemID, 0);
  if (length == LB_ERR || length == 0) return;
  // One extra slot holds the terminator, then the string is cut to the length that LB_GETTEXT
  // returns.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::SendMessageW(hwnd(), LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()))));
  RECT place = row;
  place.left += kPictureSize + kTextGap;
  // Declared after memory, the saved state is restored before the buffer is copied out. The font
  // and text mode therefore do not stay on the context, which is the target itself when nothing is
  // buffered.
  quillon::SavedDcState state(memory);
  quillon::SelectedObject font(memory, reinterpret_cast<HFONT>(::SendMessageW(hwnd(), WM_GETFONT, 0, 0)));
  ::SetBkMode(memory, TRANSPARENT);
  ::SetTextColor(memory, kTextColour);
  ::DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &place,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
