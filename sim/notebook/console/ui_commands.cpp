// ui: a program's window driven as the person at the screen drives it, by
// its title: its controls listed and read, clicked, chosen, ticked and slid
// with the mouse and keys. The null display driver shows nothing, so this is
// how tests and people work the settings program's skinned dialog.
#include <windows.h>

#include <cwchar>
#include <string>

#include "commands.h"
#include "journal.h"
#include "output.h"
#include "ui_actions.h"
#include "ui_controls.h"
#include "ui_hand.h"

namespace notebook {
namespace {

constexpr wchar_t kUsage[] =
    L"usage: notebook ui \"<title>\" [--entries]\n"
    L"       notebook ui \"<title>\" read|click <id>\n"
    L"       notebook ui \"<title>\" choose|tick|untick <id> <entry text or #index>\n"
    L"       notebook ui \"<title>\" slide <id> <value>\n";

enum class Action { Read, Click, Choose, Tick, Untick, Slide };

struct ActionName {
  const wchar_t* name;
  Action action;
  bool takesValue;
};

constexpr ActionName kActions[] = {
    {L"read", Action::Read, false},     {L"click", Action::Click, false}, {L"choose", Action::Choose, true},
    {L"tick", Action::Tick, true},      {L"untick", Action::Untick, true}, {L"slide", Action::Slide, true},
};

int Usage() {
  PrintError(kUsage);
  return 2;
}

bool ParseNumber(const std::wstring& text, int* value) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  const long number = std::wcstol(text.c_str(), &end, 10);
  if (*end != L'\0') return false;
  *value = static_cast<int>(number);
  return true;
}

int Fail(const std::wstring& message) {
  PrintError(message + L"\n");
  return 1;
}

int List(HWND top, const std::wstring& title, bool withEntries) {
  Print(ui::Quoted(title) + L" " + ui::ClassOf(top) + (::IsWindowVisible(top) ? L" visible" : L" hidden") + L"\n");
  for (HWND control : ui::ChildControls(top)) Print(L"  " + ui::Describe(control, withEntries));
  return 0;
}

// The entry a value names; -1 (and the message printed) when there is none.
int EntryOf(HWND control, const std::wstring& wanted, int id) {
  const ui::Kind kind = ui::KindOf(control);
  if (kind != ui::Kind::Combo && kind != ui::Kind::List && kind != ui::Kind::CheckList) {
    Fail(L"control " + std::to_wstring(id) + L" is not a list");
    return -1;
  }
  const int index = ui::FindEntry(ui::Entries(control, kind), wanted);
  if (index < 0) Fail(L"control " + std::to_wstring(id) + L" has no entry " + ui::Quoted(wanted));
  return index;
}

std::wstring Perform(ui::Hand& hand, Action action, HWND control, int entryOrValue) {
  switch (action) {
    case Action::Click:
      return ui::ClickControl(hand, control);
    case Action::Choose:
      return ui::ChooseEntry(hand, control, entryOrValue);
    case Action::Tick:
      return ui::TickEntry(hand, control, entryOrValue, true);
    case Action::Untick:
      return ui::TickEntry(hand, control, entryOrValue, false);
    case Action::Slide:
      return ui::SlideTo(hand, control, entryOrValue);
    case Action::Read:
      break;
  }
  return {};
}

}  // namespace

int RunUi(const Arguments& arguments) {
  if (arguments.empty()) return Usage();
  const std::wstring& title = arguments[0];
  const bool listing = arguments.size() == 1 || (arguments.size() == 2 && arguments[1] == L"--entries");
  const ActionName* named = nullptr;
  for (const ActionName& a : kActions) {
    if (!listing && ::lstrcmpiW(arguments[1].c_str(), a.name) == 0) named = &a;
  }
  int id = 0;
  if (!listing) {
    if (!named || arguments.size() != (named->takesValue ? 4u : 3u) || !ParseNumber(arguments[2], &id)) {
      return Usage();
    }
  }

  HWND top = ui::FindTopLevel(title);
  if (!top) return Fail(L"no window titled " + ui::Quoted(title) + L" is open");
  if (listing) return List(top, title, arguments.size() == 2);

  HWND control = ui::FindControl(top, id);
  if (!control) return Fail(L"the window " + ui::Quoted(title) + L" has no control " + std::to_wstring(id));
  if (named->action == Action::Read) {
    Print(ui::Describe(control, false));
    return 0;
  }

  // A person acts only on what is shown and enabled.
  if (!::IsWindowVisible(top)) return Fail(L"the window " + ui::Quoted(title) + L" is hidden");
  if (!::IsWindowEnabled(top)) return Fail(L"the window " + ui::Quoted(title) + L" is disabled");
  const std::wstring name = L"control " + std::to_wstring(id);
  if (!::IsWindowVisible(control)) return Fail(name + L" is hidden");
  if (!::IsWindowEnabled(control)) return Fail(name + L" is disabled");

  int entryOrValue = 0;
  const std::wstring value = named->takesValue ? arguments[3] : std::wstring();
  if (named->action == Action::Slide) {
    if (!ParseNumber(value, &entryOrValue)) return Usage();
  } else if (named->takesValue) {
    entryOrValue = EntryOf(control, value, id);
    if (entryOrValue < 0) return 1;
  }

  ui::Hand hand(top);
  const std::wstring failure = Perform(hand, named->action, control, entryOrValue);
  sim::journal::Append(L"console", L"ui",
                       sim::journal::Details()
                           .Add(L"title", title)
                           .Add(L"action", named->name)
                           .Add(L"id", id)
                           .Add(L"value", value)
                           .Add(L"result", failure.empty() ? std::wstring(L"ok") : failure));
  if (!failure.empty()) return Fail(name + L": " + failure);
  Print(ui::Describe(control, false));
  return 0;
}

}  // namespace notebook
