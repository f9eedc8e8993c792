#include "ui_controls.h"

#include <commctrl.h>

#include <cwchar>

namespace notebook::ui {
namespace {

// Bound for a control that does not answer: a hung program is reported,
// not waited for.
constexpr UINT kAnswerTimeoutMs = 10000;

LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

bool SameText(const std::wstring& a, const wchar_t* b) { return ::lstrcmpiW(a.c_str(), b) == 0; }

struct TitleSearch {
  const std::wstring* title;
  HWND visible = nullptr;
  HWND hidden = nullptr;
};

BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<TitleSearch*>(param);
  if (TextOf(hwnd) != *search->title) return TRUE;
  if (::IsWindowVisible(hwnd)) {
    search->visible = hwnd;
    return FALSE;
  }
  if (!search->hidden) search->hidden = hwnd;
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

// An entry's text through the control's own length and text messages;
// user32 carries them across processes.
std::wstring EntryText(HWND control, bool combo, int index) {
  const LRESULT length = Ask(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index);
  if (length < 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got =
      Ask(control, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return text;
}

std::wstring QuotedList(const std::vector<std::wstring>& entries, const std::vector<int>& which) {
  if (which.empty()) return L"none";
  std::wstring list;
  for (int i : which) {
    if (!list.empty()) list += L",";
    list += Quoted(entries[static_cast<size_t>(i)]);
  }
  return list;
}

}  // namespace

HWND FindTopLevel(const std::wstring& title) {
  TitleSearch search{&title};
  ::EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
  return search.visible ? search.visible : search.hidden;
}

std::vector<HWND> ChildControls(HWND top) {
  std::vector<HWND> children;
  ::EnumChildWindows(top, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

HWND FindControl(HWND top, int id) {
  for (HWND child : ChildControls(top)) {
    if (::GetDlgCtrlID(child) == id) return child;
  }
  return nullptr;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = L"";
  ::GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  // WM_GETTEXT with a bound: a program that does not answer leaves it empty.
  const LRESULT length = Ask(window, WM_GETTEXTLENGTH);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = Ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return text;
}

bool IsStandardButton(HWND control) {
  if (!SameText(ClassOf(control), WC_BUTTONW)) return false;
  const LONG_PTR type = ::GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
  return type != BS_OWNERDRAW && type != BS_GROUPBOX;
}

Kind KindOf(HWND control) {
  const std::wstring name = ClassOf(control);
  const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
  if (SameText(name, WC_BUTTONW)) return (style & BS_TYPEMASK) == BS_GROUPBOX ? Kind::Static : Kind::Button;
  if (SameText(name, WC_COMBOBOXW)) return Kind::Combo;
  if (SameText(name, WC_LISTBOXW)) {
    return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ? Kind::CheckList : Kind::List;
  }
  if (SameText(name, TRACKBAR_CLASSW)) return Kind::Slider;
  if (SameText(name, WC_STATICW)) {
    // A skinned slider built on a static answers the trackbar's queries; a
    // plain static answers 0 to all of them. The trackbar's messages mean
    // other things to other common controls, so only statics are asked.
    const SliderValues values = ReadSlider(control);
    if (values.minimum != 0 || values.maximum != 0 || values.position != 0) return Kind::Slider;
    return Kind::Static;
  }
  return Kind::Other;
}

const wchar_t* KindName(Kind kind) {
  switch (kind) {
    case Kind::Button:
      return L"button";
    case Kind::Combo:
      return L"combo";
    case Kind::List:
      return L"list";
    case Kind::CheckList:
      return L"checklist";
    case Kind::Slider:
      return L"slider";
    case Kind::Static:
      return L"static";
    case Kind::Other:
      break;
  }
  return L"other";
}

std::vector<std::wstring> Entries(HWND control, Kind kind) {
  const bool combo = kind == Kind::Combo;
  std::vector<std::wstring> entries;
  const LRESULT count = Ask(control, combo ? CB_GETCOUNT : LB_GETCOUNT);
  for (int i = 0; i < count; ++i) entries.push_back(EntryText(control, combo, i));
  return entries;
}

int FindEntry(const std::vector<std::wstring>& entries, const std::wstring& wanted) {
  if (wanted.size() > 1 && wanted[0] == L'#') {
    wchar_t* end = nullptr;
    const long index = std::wcstol(wanted.c_str() + 1, &end, 10);
    if (*end != L'\0' || index < 0 || index >= static_cast<long>(entries.size())) return -1;
    return static_cast<int>(index);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (::lstrcmpiW(entries[i].c_str(), wanted.c_str()) == 0) return static_cast<int>(i);
  }
  return -1;
}

bool IsEntrySelected(HWND list, int index) { return Ask(list, LB_GETSEL, index) > 0; }

int ComboSelection(HWND combo) { return static_cast<int>(Ask(combo, CB_GETCURSEL)); }

bool IsComboDropped(HWND combo) { return Ask(combo, CB_GETDROPPEDSTATE) > 0; }

SliderValues ReadSlider(HWND slider) {
  SliderValues values;
  values.position = static_cast<int>(Ask(slider, TBM_GETPOS));
  values.minimum = static_cast<int>(Ask(slider, TBM_GETRANGEMIN));
  values.maximum = static_cast<int>(Ask(slider, TBM_GETRANGEMAX));
  return values;
}

std::wstring Quoted(const std::wstring& text) {
  std::wstring quoted = L"\"";
  for (wchar_t c : text) {
    if (c == L'"' || c == L'\\') {
      quoted += L'\\';
      quoted += c;
    } else if (c == L'\n') {
      quoted += L"\\n";
    } else if (c != L'\r') {
      quoted += c;
    }
  }
  return quoted + L"\"";
}

std::wstring Describe(HWND control, bool withEntries) {
  const Kind kind = KindOf(control);
  std::wstring line = std::to_wstring(::GetDlgCtrlID(control)) + L" " + ClassOf(control) + L" " + KindName(kind);
  line += ::IsWindowVisible(control) ? L" visible" : L" hidden";
  line += ::IsWindowEnabled(control) ? L" enabled" : L" disabled";
  line += L" text=" + Quoted(TextOf(control));

  std::vector<std::wstring> entries;
  switch (kind) {
    case Kind::Button: {
      const LRESULT state = Ask(control, BM_GETSTATE);
      line += L" checked=" + std::to_wstring(Ask(control, BM_GETCHECK));
      line += L" pushed=" + std::wstring((state & BST_PUSHED) ? L"1" : L"0");
      break;
    }
    case Kind::Combo: {
      entries = Entries(control, kind);
      const int selected = ComboSelection(control);
      line += L" selected=" + (selected >= 0 && selected < static_cast<int>(entries.size())
                                   ? Quoted(entries[static_cast<size_t>(selected)])
                                   : std::wstring(L"none"));
      line += L" index=" + std::to_wstring(selected) + L" count=" + std::to_wstring(entries.size());
      if (IsComboDropped(control)) line += L" dropped=1";
      break;
    }
    case Kind::List: {
      entries = Entries(control, kind);
      const int selected = static_cast<int>(Ask(control, LB_GETCURSEL));
      std::vector<int> which;
      if (selected >= 0 && selected < static_cast<int>(entries.size())) which.push_back(selected);
      line += L" selected=" + QuotedList(entries, which) + L" count=" + std::to_wstring(entries.size());
      break;
    }
    case Kind::CheckList: {
      entries = Entries(control, kind);
      std::vector<int> ticked;
      for (size_t i = 0; i < entries.size(); ++i) {
        if (IsEntrySelected(control, static_cast<int>(i))) ticked.push_back(static_cast<int>(i));
      }
      line += L" ticked=" + QuotedList(entries, ticked) + L" count=" + std::to_wstring(entries.size());
      break;
    }
    case Kind::Slider: {
      const SliderValues values = ReadSlider(control);
      line += L" pos=" + std::to_wstring(values.position) + L" min=" + std::to_wstring(values.minimum) +
              L" max=" + std::to_wstring(values.maximum);
      break;
    }
    case Kind::Static:
    case Kind::Other:
      break;
  }
  line += L"\n";
  if (withEntries) {
    for (size_t i = 0; i < entries.size(); ++i) line += L"    #" + std::to_wstring(i) + L" " + Quoted(entries[i]) + L"\n";
  }
  return line;
}

}  // namespace notebook::ui
