// Painting: the GDI objects of the process stay as many over many repaints,
// and a photograph of the dialog with its controls in their states shows
// the skin as the user sees it (saved beside the tests for a person).
#include <gtest/gtest.h>

#include "controls_dialog.h"
#include "controls_test_ids.h"
#include "process_helpers.h"
#include "skin_ids.h"
#include "unique_handle.h"
#include "window_photo.h"

namespace controls_test {
namespace {

// Wine answers GetGuiResources with 0; there a handle without its
// generation bits names the live object at that index, so counting the
// indexes that name one counts the process's GDI objects.
DWORD GdiObjectCount() {
  const DWORD reported = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  if (reported != 0) return reported;
  DWORD live = 0;
  for (ULONG_PTR index = 1; index < 0x10000; ++index) {
    if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++live;
  }
  return live;
}

void Hover(HWND control, int x, int y) { SendMouse(control, WM_MOUSEMOVE, x, y); }

void Press(HWND control, int x, int y) {
  SendMouse(control, WM_MOUSEMOVE, x, y);
  SendMouse(control, WM_LBUTTONDOWN, x, y);
}

void Click(HWND control, int x, int y) {
  Press(control, x, y);
  SendMouse(control, WM_LBUTTONUP, x, y);
}

// The dialog in the states a user meets: mode 1 chosen, mode 3 held down,
// "On Battery" chosen, a list value, the slider with the focus, two ticks.
void SetTheScene(ControlsDialog& dialog) {
  Click(dialog.modes[0].hwnd(), 60, 60);
  SendMouse(dialog.modes[0].hwnd(), WM_MOUSEMOVE, 400, 60);
  Click(dialog.pages[0].hwnd(), 5, 5);
  SendMouse(dialog.pages[0].hwnd(), WM_MOUSEMOVE, 400, 5);
  Press(dialog.modes[2].hwnd(), 60, 60);
  ::SetWindowTextW(dialog.batteryLine.hwnd(), L"2 hr 15 min (57%) remaining");

  HWND combo = dialog.sleepAfter.hwnd();
  for (const wchar_t* text : {L"1 minute", L"5 minutes", L"15 minutes", L"Never"}) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  ::SendMessageW(combo, CB_SETCURSEL, 2, 0);

  dialog.maxState.SetPos(70);
  ::SetFocus(dialog.maxState.hwnd());

  HWND list = dialog.devices.hwnd();
  for (const wchar_t* name : {L"USB Card Reader", L"Camera", L"Bluetooth", L"Wireless"}) {
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  ::SendMessageW(list, LB_SETSEL, TRUE, 1);
  ::SendMessageW(list, LB_SETSEL, TRUE, 3);
  dialog.Pump();
}

TEST(Painting, RepaintsLeaveTheGdiObjectCountAsItWas) {
  ControlsDialog dialog;
  SetTheScene(dialog);
  // Once round first: lazily made stock objects and caches settle.
  ::RedrawWindow(dialog.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PhotographWindow(dialog.hwnd());
  const DWORD before = GdiObjectCount();
  ASSERT_GT(before, 0u);

  for (int round = 0; round < 100; ++round) {
    Hover(dialog.save.hwnd(), 10, 10);
    Press(dialog.close.hwnd(), 5, 5);
    SendMouse(dialog.close.hwnd(), WM_LBUTTONUP, 100, 100);
    SendKey(dialog.maxState.hwnd(), round % 2 ? VK_LEFT : VK_RIGHT);
    ::SetWindowTextW(dialog.batteryLine.hwnd(), round % 2 ? L"57% remaining" : L"45 min (57%) remaining");
    ::RedrawWindow(dialog.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    dialog.Pump();
  }
  PhotographWindow(dialog.hwnd());
  EXPECT_EQ(GdiObjectCount(), before);
}

TEST(Painting, PhotographShowsTheSkinnedControls) {
  kd::ComApartment com;
  ControlsDialog dialog;
  SetTheScene(dialog);
  const Photo photo = PhotographWindow(dialog.hwnd());
  ASSERT_EQ(photo.width, 789);
  ASSERT_EQ(photo.height, 523);
  const std::wstring path = testsupport::BuildDirectory() + L"\\tests\\quillon_controls.png";
  ASSERT_TRUE(SavePng(photo, path));

  // The drop-down list in the list colours and frame.
  HWND combo = dialog.sleepAfter.hwnd();
  ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  dialog.Pump();
  const Photo list = PhotographWindow(dialog.sleepAfter.listWindow());
  ASSERT_GT(list.width, 0);
  ASSERT_GT(list.height, 0);
  ASSERT_TRUE(SavePng(list, testsupport::BuildDirectory() + L"\\tests\\quillon_controls_list.png"));
  ::SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  // Row 0 in the normal colours, row 2 (the selection) in the selected ones.
  EXPECT_EQ(list.At(list.width / 2, 4), RGB(0x85, 0x8E, 0x9D));
  EXPECT_EQ(list.At(list.width / 2, 2 * 18 + 2), RGB(0x38, 0x3E, 0x4C));

  // Mode button 1 at (47, 62) shows its selected picture pixel for pixel.
  quillon::MaskedBitmap selected;
  ASSERT_TRUE(selected.Load(::GetModuleHandleW(nullptr), IDB_MODE1_SELECTED, false));
  const Photo picture = [&] {
    Photo p;
    p.width = selected.size().cx;
    p.height = selected.size().cy;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), p.width, -p.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    quillon::UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
    ::GetDIBits(dc.get(), selected.image(), 0, p.height, p.pixels.data(), &info, DIB_RGB_COLORS);
    return p;
  }();
  int differing = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (photo.At(47 + x, 62 + y) != picture.At(x, y)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);

  // The page button's round picture is drawn through its mask: no magenta
  // at its corner, and the strip beside it is the dialog's, not black.
  const COLORREF corner = photo.At(20 + 1, 247 + 1);
  const COLORREF beside = photo.At(20 + 30, 247 + 10);
  EXPECT_NE(corner, RGB(255, 0, 255));
  EXPECT_NE(beside, RGB(0, 0, 0));
}

}  // namespace
}  // namespace controls_test
