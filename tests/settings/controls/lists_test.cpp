// CBitComboBox and CMyCheckListbox: the styles they need, the notifications
// the standard controls send through them, and the check list's ticks.
#include <gtest/gtest.h>

#include <vector>

#include "controls_dialog.h"
#include "controls_test_ids.h"

namespace controls_test {
namespace {

// Returns the notification codes from control id, in the order the dialog received them.
std::vector<WORD> CommandCodesFrom(const ControlsDialog& dialog, int id) {
  std::vector<WORD> codes;
  for (const Note& note : dialog.notes) {
    if (note.message == WM_COMMAND && LOWORD(note.wParam) == id) codes.push_back(HIWORD(note.wParam));
  }
  return codes;
}

bool Contains(const std::vector<WORD>& codes, WORD code) {
  for (WORD c : codes) {
    if (c == code) return true;
  }
  return false;
}

// The tests count on these five entries keeping this order, at indexes 0 to 4: index 3 is "15
// minutes" and index 4 is "Never".
void FillTimes(HWND combo) {
  for (const wchar_t* text : {L"1 minute", L"2 minutes", L"5 minutes", L"15 minutes", L"Never"}) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

TEST(CBitComboBox, TemplateComboBecomesAnOwnerDrawnDropDownList) {
  ControlsDialog dialog;
  HWND combo = dialog.item(IDC_SLEEP_AFTER);
  ASSERT_EQ(combo, dialog.sleepAfter.hwnd());
  const LONG_PTR style = ::GetWindowLongPtrW(combo, GWL_STYLE);
  // Every added style bit must be set, and every removed bit must be clear.
  EXPECT_EQ(style & CBitComboBox::kStyleAdded, static_cast<LONG_PTR>(CBitComboBox::kStyleAdded));
  EXPECT_EQ(style & CBitComboBox::kStyleRemoved, 0);
  FillTimes(combo);
  // The row height of 18 matches the 18 per row used when the combo was placed.
  EXPECT_EQ(::SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 18);
  RECT rect;
  ::GetWindowRect(combo, &rect);
  // The combo was placed 114 tall, yet its window reports only the face.
  EXPECT_EQ(rect.bottom - rect.top, 22);

  EXPECT_NE(dialog.sleepAfter.listWindow(), nullptr);
}

// start is the index selected before the key is sent, and expected is the index selected after it.
struct SelectionCase {
  const char* name;
  UINT key;
  int start;
  int expected;
};

TEST(CBitComboBox, KeysChangeTheSelectionAndTellTheParent) {
  // Down moves from 1 to 2, up from 1 to 0, and End from 0 to 4, the last of the five entries.
  const std::vector<SelectionCase> cases = {
      {"down", VK_DOWN, 1, 2},
      {"up", VK_UP, 1, 0},
      {"end", VK_END, 0, 4},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dialog for each case means focus, selection and notes never carry over.
    ControlsDialog dialog;
    HWND combo = dialog.sleepAfter.hwnd();
    FillTimes(combo);
    ::SendMessageW(combo, CB_SETCURSEL, c.start, 0);
    ::SetFocus(combo);
    // Clearing here drops anything the filling and CB_SETCURSEL caused, so only the key's
    // notifications are checked.
    dialog.notes.clear();
    SendKey(combo, c.key);
    // CBN_SELCHANGE may be posted rather than sent, so the queue is drained before checking.
    dialog.Pump();
    EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), c.expected);
    EXPECT_TRUE(Contains(CommandCodesFrom(dialog, IDC_SLEEP_AFTER), CBN_SELCHANGE));
  }
}

TEST(CBitComboBox, PickingFromTheDroppedListSelectsAndClosesIt) {
  ControlsDialog dialog;
  HWND combo = dialog.sleepAfter.hwnd();
  FillTimes(combo);
  ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
  ::SetFocus(combo);
  // A click on the face drops the list.
  SendMouse(combo, WM_LBUTTONDOWN, 90, 11);
  // (90, 11) lies inside the 106 × 22 face, halfway down.
  SendMouse(combo, WM_LBUTTONUP, 90, 11);
  dialog.Pump();
  ASSERT_TRUE(::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  ASSERT_TRUE(::IsWindowVisible(dialog.sleepAfter.listWindow()));

  // Three down in the open list to "15 minutes", Enter takes it.
  for (UINT key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) SendKey(combo, key);
  dialog.Pump();
  EXPECT_FALSE(::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // Starting from index 0, three downs give index 3.
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
  const std::vector<WORD> codes = CommandCodesFrom(dialog, IDC_SLEEP_AFTER);
  EXPECT_TRUE(Contains(codes, CBN_DROPDOWN));
  EXPECT_TRUE(Contains(codes, CBN_SELCHANGE));
  EXPECT_TRUE(Contains(codes, CBN_CLOSEUP));
}

TEST(CMyCheckListbox, ClickTogglesTheTickOfThatEntryOnly) {
  ControlsDialog dialog;
  HWND list = dialog.devices.hwnd();
  const LONG_PTR style = ::GetWindowLongPtrW(list, GWL_STYLE);
  EXPECT_EQ(style & CMyCheckListbox::kListStyle, static_cast<LONG_PTR>(CMyCheckListbox::kListStyle));
  for (const wchar_t* name : {L"Camera", L"Bluetooth", L"Wireless"}) {
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  // This is an ASSERT because the click rows below are computed from kItemHeight.
  ASSERT_EQ(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), CMyCheckListbox::kItemHeight);
  ::SendMessageW(list, LB_SETSEL, TRUE, 0);  // "Camera" ticked by the program

  // row is the entry clicked, and ticks is the expected tick of each of the three entries after
  // that click.
  struct Toggle {
    int row;
    bool ticks[3];
  };
  // Trace from Camera ticked {t,f,f}: row 1 gives {t,t,f}, row 1 again gives {t,f,f}, row 0 gives
  // all clear, and row 2 gives {f,f,t}. Each click flips only its own row.
  const std::vector<Toggle> clicks = {
      {1, {true, true, false}},
      {1, {true, false, false}},
      {0, {false, false, false}},
      {2, {false, false, true}},
  };
  for (const Toggle& t : clicks) {
    SCOPED_TRACE(t.row);
    // Eight pixels below the top of the row, at x 40 inside the entry.
    const int y = t.row * CMyCheckListbox::kItemHeight + 8;
    SendMouse(list, WM_LBUTTONDOWN, 40, y);
    SendMouse(list, WM_LBUTTONUP, 40, y);
    dialog.Pump();
    for (int i = 0; i < 3; ++i) {
      // A tick is the list-box selection. LB_GETSEL returns a positive value when selected, 0 when
      // not and -1 on error, so "> 0" counts an error as unticked.
      EXPECT_EQ(::SendMessageW(list, LB_GETSEL, i, 0) > 0, t.ticks[i]) << "entry " << i;
    }
  }
}

}  // namespace
}  // namespace controls_test
