// dialog: the dialogs the session's programs show, read and answered as the
// person at the screen would, by their title. The null display driver shows
// nothing, so this is the console's way to see and click them.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "commands.h"
#include "journal.h"
#include "output.h"

namespace notebook {
namespace {

constexpr wchar_t kDialogClass[] = L"#32770";

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = L"";
  ::GetWindowTextW(window, text, 1024);
  return text;
}

BOOL CALLBACK CollectDialog(HWND hwnd, LPARAM param) {
  wchar_t className[32] = L"";
  ::GetClassNameW(hwnd, className, 32);
  if (::lstrcmpW(className, kDialogClass) == 0 && ::IsWindowVisible(hwnd)) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  }
  return TRUE;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
  wchar_t className[32] = L"";
  ::GetClassNameW(control, className, 32);
  const std::wstring text = TextOf(control);
  if (text.empty()) return TRUE;
  std::wstring line = L"  ";
  if (::lstrcmpiW(className, L"Button") == 0) {
    const LONG style = ::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    const bool box = style == BS_AUTOCHECKBOX || style == BS_CHECKBOX;
    line += box ? (::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? L"[x] " : L"[ ] ") : L"<";
    line += text + (box ? L"" : L">");
  } else {
    for (wchar_t c : text) line += c == L'\n' ? std::wstring(L"\n  ") : std::wstring(1, c);
  }
  Print(line + L"\n");
  return TRUE;
}

// The button of the dialog with that text (the "&" of an accelerator aside).
HWND FindButton(HWND dialog, const std::wstring& wanted) {
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    std::wstring text = TextOf(child);
    std::wstring plain;
    for (wchar_t c : text) {
      if (c != L'&') plain += c;
    }
    if (::lstrcmpiW(plain.c_str(), wanted.c_str()) == 0) return child;
    // A check box is named by its first word too ("Do not show ...": "do").
    const std::wstring word = wanted + L" ";
    if (plain.size() > word.size() && ::_wcsnicmp(plain.c_str(), word.c_str(), word.size()) == 0) return child;
  }
  return nullptr;
}

}  // namespace

int RunDialog(const Arguments& arguments) {
  std::vector<HWND> dialogs;
  ::EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
  if (arguments.empty()) {
    if (dialogs.empty()) Print(L"no dialog is open\n");
    for (HWND d : dialogs) {
      Print(L"\"" + TextOf(d) + L"\"\n");
      ::EnumChildWindows(d, PrintControl, 0);
    }
    return 0;
  }
  if (arguments.size() != 2) {
    PrintError(L"usage: notebook dialog [<title> <button text>]\n");
    return 2;
  }
  for (HWND d : dialogs) {
    if (TextOf(d) != arguments[0]) continue;
    HWND button = FindButton(d, arguments[1]);
    if (!button) {
      PrintError(L"the dialog has no button \"" + arguments[1] + L"\"\n");
      return 1;
    }
    // A click: the button tells its dialog as it does for the mouse.
    ::SendMessageW(button, BM_CLICK, 0, 0);
    sim::journal::Append(L"console", L"dialog-click",
                         sim::journal::Details().Add(L"title", arguments[0]).Add(L"button", arguments[1]));
    return 0;
  }
  PrintError(L"no dialog titled \"" + arguments[0] + L"\" is open\n");
  return 1;
}

}  // namespace notebook
