/*
 * Creates a modeless dialog from the IDD_CONTROLS_TEST template, attaches the skinned control
 * wrappers to its items and puts each one at a fixed position. It then paints a background bitmap
 * and records each WM_COMMAND and slider message in notes, oldest first. DialogProc receives
 * `this` through the create parameter, stores it in DWLP_USER at WM_INITDIALOG, and routes each
 * later message to HandleMessage. The constructor and destructor both drain the thread's queue, so
 * a test starts and ends with no posted work pending. SendMouse and SendKey deliver input with
 * SendMessage, which runs synchronously on the caller's thread, and SendMouse also moves the real
 * cursor first.
 */
#include "controls_dialog.h"

#include "controls_test_ids.h"
#include "skin_ids.h"

namespace controls_test {
namespace {

// The mode buttons' pictures: normal, hover, pressed, selected.
constexpr UINT kModePictures[4][4] = {
    {IDB_MODE1_NORMAL, IDB_MODE1_HOVER, IDB_MODE1_PRESSED, IDB_MODE1_SELECTED},
    {IDB_MODE2_NORMAL, IDB_MODE2_HOVER, IDB_MODE2_PRESSED, IDB_MODE2_SELECTED},
    {IDB_MODE3_NORMAL, IDB_MODE3_HOVER, IDB_MODE3_PRESSED, IDB_MODE3_SELECTED},
    {IDB_MODE4_NORMAL, IDB_MODE4_HOVER, IDB_MODE4_PRESSED, IDB_MODE4_SELECTED},
};

}  // namespace

ControlsDialog::ControlsDialog() {
  // The `this` pointer passed here arrives as the lParam of WM_INITDIALOG, which is where
  // DialogProc picks it up.
  m_hwnd = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CONTROLS_TEST), nullptr,
                                &ControlsDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  // If creation fails, m_hwnd stays null, nothing is attached, and every item() lookup afterwards
  // returns null.
  if (!m_hwnd) return;
  m_background.Load(::GetModuleHandleW(nullptr), IDB_BACKGROUND, false);
  ::SetWindowPos(m_hwnd, HWND_TOP, 0, 0, 789, 523, SWP_SHOWWINDOW);
  // Controls are skinned before the full repaint below, so the first painted frame already shows
  // the skins.
  AttachControls();
  ::RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Posted messages, such as notifications raised while attaching, are handled here, so a test's
  // notes start from a settled dialog.
  Pump();
}

ControlsDialog::~ControlsDialog() {
  if (m_hwnd) ::DestroyWindow(m_hwnd);
  // Drains the messages that destruction posts, so they are not left in the queue for the next
  // dialog built on this thread.
  Pump();
}

// Coordinates are in the dialog's client pixels. SWP_NOZORDER keeps the template's order, and
// SWP_NOACTIVATE leaves activation alone.
void ControlsDialog::Place(int id, int x, int y, int width, int height) const {
  ::SetWindowPos(item(id), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ControlsDialog::AttachControls() {
  // As the settings dialog lays out its skin.
  close.Attach(m_hwnd, IDC_CLOSE);
  close.SetBitmaps(IDB_CLOSE_NORMAL, IDB_CLOSE_HOVER, IDB_CLOSE_PRESSED);
  Place(IDC_CLOSE, 742, 0, 32, 18);

  // All four buttons sit at y 62 and are 155 × 156.
  static constexpr int kModeX[4] = {47, 226, 407, 587};
  for (int i = 0; i < 4; ++i) {
    // IDC_MODE1 + i depends on the ids 1001 to 1004 being consecutive.
    modes[i].Attach(m_hwnd, IDC_MODE1 + i);
    Place(IDC_MODE1 + i, kModeX[i], 62, 155, 156);
    // Row i of kModePictures, passed in the order normal, hover, pressed, selected.
    modes[i].SetBitmaps(kModePictures[i][0], kModePictures[i][1], kModePictures[i][2], kModePictures[i][3]);
    modes[i].SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  }

  static constexpr int kPageX[2] = {20, 240};
  for (int i = 0; i < 2; ++i) {
    // IDC_PAGE_BATTERY + i gives 1005 and 1006, the plugged page id.
    pages[i].Attach(m_hwnd, IDC_PAGE_BATTERY + i);
    Place(IDC_PAGE_BATTERY + i, kPageX[i], 247, 220, 20);
    pages[i].LoadImages();
    // The label ids are not consecutive (1047 for battery, 1046 for plugged), so each is chosen
    // explicitly.
    const int label = i == 0 ? IDC_BATTERY_LABEL : IDC_PLUGGED_LABEL;
    pageLabels[i].Attach(m_hwnd, label);
    // Each label starts 24 pixels right of its page button and one pixel lower.
    Place(label, kPageX[i] + 24, 248, 150, 18);
    pageLabels[i].SetFont(L"Arial", 10, false);
    pageLabels[i].SetTextColor(0x291A13);
  }

  batteryLine.Attach(m_hwnd, IDC_BATTERY_LINE);
  Place(IDC_BATTERY_LINE, 200, 46, 400, 20);
  batteryLine.SetFont(L"Arial", 9, false);
  batteryLine.SetTextColor(0xFFFFFF);
  groupTitle.Attach(m_hwnd, IDC_GROUP_TITLE);
  Place(IDC_GROUP_TITLE, 280, 280, 235, 24);
  groupTitle.SetFont(L"Arial", 9, true);
  groupTitle.SetTextColor(0x4C3E38);

  // The placed height is 22 + 5 × 18 + 2 = 114, which makes room for five rows of 18. The lists
  // test still reads 22 from GetWindowRect.
  sleepAfter.Attach(m_hwnd, IDC_SLEEP_AFTER);
  // A combo's height is that of its dropped list; the face stays 22.
  Place(IDC_SLEEP_AFTER, 538, 320, 106, 22 + 5 * 18 + 2);
  sleepAfter.LoadFace();
  sleepAfter.SetListFrame(IDB_LISTFRAME_LEFT, IDB_LISTFRAME_RIGHT, IDB_LISTFRAME_EDGE, IDB_LISTFRAME_EDGE);
  sleepAfter.SetListColours(0x4C3E38, 0xFFFFFF, 0x9D8E85, 0xFFFFFF);

  maxState.Attach(m_hwnd, IDC_MAX_STATE);
  Place(IDC_MAX_STATE, 279, 365, 231, 23);
  maxState.SetBitmapChannel(IDB_SLIDER_CHANNEL);
  maxState.SetBitmapThumb(IDB_SLIDER_THUMB);
  // The tests rely on this 0 to 100 range for the pixel formula and for the "max=100" reading.
  maxState.SetRange(0, 100);

  // The RECT holds edges, not a size: the list is 221 wide and 80 tall. It is created by its
  // wrapper rather than attached.
  const RECT deviceRect = {35, 320, 256, 400};
  devices.Create(m_hwnd, IDC_DEVICES, deviceRect);
  devices.SetBackground(RGB(191, 209, 229));
  devices.SetFont(L"MS Sans Serif", 8);

  save.Attach(m_hwnd, IDC_SAVE);
  Place(IDC_SAVE, 664, 493, 116, 30);
  save.SetBitmaps(IDB_SAVE_NORMAL, IDB_SAVE_HOVER, IDB_SAVE_PRESSED);
  save.SetMargins(0, 6, 0, 6);
  save.SetShowText(true);
}

// Returns as soon as this thread's queue is empty and never waits, so anything posted later is
// left for the next call.
void ControlsDialog::Pump() const {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void ControlsDialog::PaintBackground(HDC dc) const { m_background.Draw(dc, 0, 0); }

INT_PTR CALLBACK ControlsDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    return TRUE;
  }
  // Before WM_INITDIALOG, DWLP_USER is still zero. Returning FALSE then leaves those messages to
  // default dialog handling.
  auto* self = reinterpret_cast<ControlsDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
  return self ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

// TRUE marks a message as handled. Any result other than that flag goes through DWLP_MSGRESULT.
INT_PTR ControlsDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      notes.push_back({message, wParam, lParam});
      // The settings dialog's rule: choosing one mode releases the others.
      const int id = LOWORD(wParam);
      // Example: a click on 1002 sets modes 0, 2 and 3 back to normal and leaves modes[1] as the
      // click made it. The ui drive test then reads "pushed=0" for 1001.
      if (HIWORD(wParam) == BN_CLICKED && id >= IDC_MODE1 && id <= IDC_MODE4) {
        for (int i = 0; i < 4; ++i) {
          if (IDC_MODE1 + i != id) modes[i].SetState(quillon::kStateNormal);
        }
      }
      return TRUE;
    }
    // The tests read wParam as the slider's id and lParam as its value.
    case kSliderMovingMessage:
    case kSliderMovedMessage:
      notes.push_back({message, wParam, lParam});
      return TRUE;
    // A dialog procedure returns a message result through DWLP_MSGRESULT. A result of 1 reports
    // the background as erased, so no class brush paints over the bitmap before WM_PAINT.
    case WM_ERASEBKGND:
      ::SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, 1);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(m_hwnd, &paint);
      PaintBackground(dc);
      ::EndPaint(m_hwnd, &paint);
      return TRUE;
    }
    // wParam is the target DC. This lets PrintWindow-style capture draw the background into a
    // memory DC.
    case WM_PRINTCLIENT:
      PaintBackground(reinterpret_cast<HDC>(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

// x and y are client coordinates of the control. The WORD casts keep negative values as their low
// 16 bits inside MAKELPARAM.
void SendMouse(HWND control, UINT message, int x, int y) {
  POINT screen = {x, y};
  ::ClientToScreen(control, &screen);
  ::SetCursorPos(screen.x, screen.y);
  // Only a button-down carries MK_LBUTTON, so moves sent during a drag report no button held.
  const WPARAM keys = message == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
  ::SendMessageW(control, message, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// The lParam values follow the key message layout: 1 is a repeat count of one, and 0xC0000001 adds
// the previous-state and transition bits a key-up needs. Because the keys are sent rather than
// posted, TranslateMessage never runs and no WM_CHAR follows.
void SendKey(HWND control, UINT key) {
  ::SendMessageW(control, WM_KEYDOWN, key, 1);
  ::SendMessageW(control, WM_KEYUP, key, 0xC0000001);
}

}  // namespace controls_test
