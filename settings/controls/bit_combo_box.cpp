#include "bit_combo_box.h"

#include <string>

#include "gdi_objects.h"
#include "mem_dc.h"
#include "skin_ids.h"

namespace {

constexpr int kFaceHeight = 22;
constexpr int kItemHeight = 18;
constexpr int kTextIndent = 4;

std::wstring ItemText(HWND combo, int item) {
  const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, item, 0);
  if (length == CB_ERR) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = ::SendMessageW(combo, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()));
  text.resize(got == CB_ERR ? 0 : static_cast<size_t>(got));
  return text;
}

void DrawLine(HDC dc, const std::wstring& text, RECT rect, COLORREF colour, HFONT font) {
  quillon::SavedDcState state(dc);
  quillon::SelectedObject selectFont(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace

void CBitComboBox::OnAttached() {
  // Watch first: the combo measures its face while it is being created.
  WatchParent();
  // A combo's window height is its dropped height, which the new one keeps.
  RECT dropped = {};
  ::SendMessageW(hwnd(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  ForceStyle(kStyleAdded, kStyleRemoved, dropped.bottom - dropped.top);
  // The face is the pictures' height: the selection field and the combo's
  // borders of 3 above and below.
  ::SendMessageW(hwnd(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kFaceHeight - 6);
  COMBOBOXINFO info = {};
  info.cbSize = sizeof(info);
  if (::GetComboBoxInfo(hwnd(), &info) && info.hwndList) m_list.AttachWindow(info.hwndList);
}

bool CBitComboBox::LoadFace() {
  m_useMask = true;
  const bool ok = m_left.Load(instance(), IDB_COMBO_LEFT, m_useMask) &&
                  m_right.Load(instance(), IDB_COMBO_RIGHT, m_useMask) &&
                  m_middle.Load(instance(), IDB_COMBO_MIDDLE, m_useMask);
  RepaintNow();
  return ok;
}

void CBitComboBox::SetListColours(COLORREF selectedBack, COLORREF selectedText, COLORREF normalBack,
                                  COLORREF normalText) {
  m_selectedBack = selectedBack;
  m_selectedText = selectedText;
  m_normalBack = normalBack;
  m_normalText = normalText;
}

void CBitComboBox::SetListFrame(UINT left, UINT right, UINT top, UINT bottom) {
  const UINT ids[4] = {left, right, top, bottom};
  for (int i = 0; i < 4; ++i) {
    m_frame[i].Reset();
    if (ids[i] != 0) m_frame[i].Load(instance(), ids[i], false);
  }
}

void CBitComboBox::SetLeftInset(int inset) {
  m_inset = inset;
  RepaintNow();
}

LRESULT CBitComboBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  if (HandlePaintMessage(message, wParam, &painted)) return painted;
  switch (message) {
    case WM_CTLCOLORLISTBOX:
      // Where the list reports to its combo, this is the first sight of it.
      if (!m_list.hwnd()) m_list.AttachWindow(reinterpret_cast<HWND>(lParam));
      return Default(message, wParam, lParam);
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT result = Default(message, wParam, lParam);
      RepaintNow();
      return result;
    }
    default:
      return Default(message, wParam, lParam);
  }
}

bool CBitComboBox::HandleParentMessage(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure->CtlType != ODT_COMBOBOX || static_cast<int>(measure->CtlID) != id()) return false;
      // The face is 22 high with the combo's borders of 3 on each side.
      measure->itemHeight = measure->itemID == static_cast<UINT>(-1) ? kFaceHeight - 6 : kItemHeight;
      *result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!IsOurItem(*item)) return false;
      if (item->itemState & ODS_COMBOBOXEDIT) {
        // The face is ours to paint, whole, through WM_PAINT.
        ::InvalidateRect(hwnd(), nullptr, FALSE);
      } else {
        DrawListItem(*item);
      }
      *result = TRUE;
      return true;
    }
    case WM_CTLCOLORLISTBOX:
      // Where the list reports to the dialog instead.
      if (!m_list.hwnd() && ::GetWindow(reinterpret_cast<HWND>(lParam), GW_OWNER) == hwnd()) {
        m_list.AttachWindow(reinterpret_cast<HWND>(lParam));
      }
      return false;
    default:
      return false;
  }
}

bool CBitComboBox::IsOurItem(const DRAWITEMSTRUCT& item) const {
  if (item.CtlType != ODT_COMBOBOX) return false;
  return item.hwndItem == hwnd() || (item.hwndItem && item.hwndItem == m_list.hwnd());
}

void CBitComboBox::Paint(HDC target) {
  RECT client;
  ::GetClientRect(hwnd(), &client);
  CMemDC memory(target, &client, true);
  const int width = client.right - client.left;
  const int left = m_left.size().cx - m_inset;
  const int right = width - m_right.size().cx;
  m_left.Draw(memory, -m_inset, 0);
  m_middle.DrawStretched(memory, left, 0, right - left, m_middle.size().cy);
  m_right.Draw(memory, right, 0);

  const int selection = static_cast<int>(::SendMessageW(hwnd(), CB_GETCURSEL, 0, 0));
  if (selection >= 0) {
    const RECT text = {left + kTextIndent, 0, right, client.bottom};
    DrawLine(memory, ItemText(hwnd(), selection), text, RGB(255, 255, 255),
             reinterpret_cast<HFONT>(::SendMessageW(hwnd(), WM_GETFONT, 0, 0)));
  }
}

void CBitComboBox::DrawListItem(const DRAWITEMSTRUCT& item) {
  if (item.itemID == static_cast<UINT>(-1)) return;
  const bool highlighted = (item.itemState & (ODS_FOCUS | ODS_SELECTED)) != 0;
  {
    CMemDC memory(item.hDC, &item.rcItem, false);
    quillon::UniqueBrush back(::CreateSolidBrush(highlighted ? m_selectedBack : m_normalBack));
    ::FillRect(memory, &item.rcItem, back.get());
    RECT text = item.rcItem;
    text.left += kTextIndent;
    DrawLine(memory, ItemText(hwnd(), static_cast<int>(item.itemID)), text,
             highlighted ? m_selectedText : m_normalText,
             reinterpret_cast<HFONT>(::SendMessageW(hwnd(), WM_GETFONT, 0, 0)));
  }
  DrawListFrame(item.hDC, static_cast<int>(item.itemID));
}

void CBitComboBox::DrawListFrame(HDC dc, int item) {
  HWND list = m_list.hwnd();
  if (!list) return;
  RECT client;
  ::GetClientRect(list, &client);
  const int width = client.right;
  const int height = client.bottom;
  const quillon::MaskedBitmap& left = m_frame[0];
  const quillon::MaskedBitmap& right = m_frame[1];
  const quillon::MaskedBitmap& top = m_frame[2];
  const quillon::MaskedBitmap& bottom = m_frame[3];
  left.DrawStretched(dc, 0, 0, left.size().cx, height);
  right.DrawStretched(dc, width - right.size().cx, 0, right.size().cx, height);
  if (item == 0) top.DrawStretched(dc, 0, 0, width, top.size().cy);
  const int last = static_cast<int>(::SendMessageW(hwnd(), CB_GETCOUNT, 0, 0)) - 1;
  if (item == last) bottom.DrawStretched(dc, 0, height - bottom.size().cy, width, bottom.size().cy);
}
