/*
 * Runs the skinned settings dialog as a modeless window with its own message loop, which DoModal
 * keeps running until EndModal sets the ended flag. DialogProc binds the window to this object
 * through DWLP_USER and routes messages to the handlers. Initialisation resolves the configuration
 * path, loads the language module, reads the step capabilities and lays out the skin, then shows
 * the displayed mode's page. Painting draws the skin background and then the overlay. A press on
 * the top strip drags the window, and a layered style with a colour key and an alpha value gives
 * the window its shaped, translucent face.
 */
#include "quillon_dlg.h"

#include <powrprof.h>
#include <windowsx.h>

#include "command_protocol.h"
#include "config_file.h"
#include "debug_log.h"
#include "label_texts.h"
#include "language_choice.h"
#include "object_names.h"
#include "page_view.h"
#include "power_options.h"
#include "resource.h"
#include "row_visibility.h"
#include "skin_layout.h"
#include "windows_version.h"

namespace {

// The strip that drags the window, and the title buttons inside it.
constexpr int kCaptionHeight = 36;
// The edges are inclusive, so x 711 and x 773 both count as on the buttons.
constexpr RECT kTitleButtons = {711, 0, 773, 17};  // inclusive edges

// Layered attributes of the window.
constexpr BYTE kWindowAlpha = 238;

// The shadow.
constexpr signed char kShadowOffset = 0;
constexpr signed char kShadowSize = 6;
constexpr COLORREF kShadowColour = RGB(100, 100, 100);
constexpr BYTE kShadowSharpness = 5;
constexpr BYTE kShadowDarkness = 100;

}  // namespace

// Icons are loaded in the system's large and small sizes, owned by this object and set on the
// window in OnInitDialog.
CQuillonDlg::CQuillonDlg(HINSTANCE resources) : m_instance(resources) {
  m_bigIcon.reset(static_cast<HICON>(::LoadImageW(resources, MAKEINTRESOURCEW(IDI_QUILLON), IMAGE_ICON,
                                                  ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0)));
  m_smallIcon.reset(static_cast<HICON>(::LoadImageW(resources, MAKEINTRESOURCEW(IDI_QUILLON), IMAGE_ICON,
                                                    ::GetSystemMetrics(SM_CXSMICON),
                                                    ::GetSystemMetrics(SM_CYSMICON), 0)));
}

CQuillonDlg::~CQuillonDlg() { Destroy(); }

// Returns the result passed to EndModal, or -1 when the window could not be created. The window is
// destroyed before this returns.
INT_PTR CQuillonDlg::DoModal() {
  if (!Create()) return -1;
  ::ShowWindow(m_window, SW_SHOW);
  // The flag is checked only after a message arrives, so EndModal's posted WM_NULL is what wakes
  // the loop.
  while (!m_ended) {
    MSG message;
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    // A GetMessage failure stops the loop, and m_result is returned as it stands.
    if (got == -1) break;
    if (got == 0) {
      // Someone asked the thread to quit: leave that to the outer loop.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // Key presses are taken before IsDialogMessage can use them for dialog navigation.
    if (PreTranslateMessage(&message)) continue;
    if (!::IsDialogMessageW(m_window, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  const INT_PTR result = m_result;
  Destroy();
  return result;
}

// Does nothing while a window exists. WM_INITDIALOG receives this object through the creation
// parameter.
bool CQuillonDlg::Create() {
  if (m_window) return true;
  m_ended = false;
  return ::CreateDialogParamW(m_instance, MAKEINTRESOURCEW(IDD_QUILLON), nullptr, DialogProc,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

// Called from both DoModal and the destructor, so a second call must find nothing left to release.
void CQuillonDlg::Destroy() {
  if (m_window) ::DestroyWindow(m_window);
  m_window = nullptr;
  m_overClock.reset();
  m_skin.Release();
  m_languageModule.reset();
}

// Every WM_KEYDOWN, from any child, is redirected to the dialog window and dispatched there, where
// HandleMessage returns TRUE without acting on it.
bool CQuillonDlg::PreTranslateMessage(MSG* message) {
  if (message->message != WM_KEYDOWN || m_window == nullptr) return false;
  message->hwnd = m_window;
  ::DispatchMessageW(message);
  return true;
}

// Only records the result; the loop in DoModal ends the dialog and destroys the window.
void CQuillonDlg::EndModal(INT_PTR result) {
  m_result = result;
  m_ended = true;
  // The loop may be waiting for a message.
  ::PostMessageW(m_window, WM_NULL, 0, 0);
}

INT_PTR CALLBACK CQuillonDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CQuillonDlg* self = nullptr;
  // WM_INITDIALOG carries the object pointer and stores it in DWLP_USER for later messages.
  // Messages that come before it find no object and get default handling.
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CQuillonDlg*>(lParam);
    self->m_window = window;
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
  } else {
    self = reinterpret_cast<CQuillonDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
  }
  if (self == nullptr) return FALSE;
  const INT_PTR result = self->HandleMessage(message, wParam, lParam);
  // After the window's last message the pointer is cleared, so no later message reaches the object
  // and Create can build a new window.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, DWLP_USER, 0);
    self->m_window = nullptr;
  }
  return result;
}

INT_PTR CQuillonDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      OnCommand(wParam);
      return TRUE;
    case WM_TIMER:
      if (wParam == kPreviewTimer) OnPreviewTimer();
      return TRUE;
    case WM_POWERBROADCAST:
      // Any of the three resume events calls OnResume. Returning FALSE still lets default
      // processing run.
      if (wParam == PBT_APMRESUMECRITICAL || wParam == PBT_APMRESUMESUSPEND || wParam == PBT_APMRESUMEAUTOMATIC) {
        OnResume();
      }
      return FALSE;  // and the default processing
    case WM_PAINT:
      OnPaint();
      return TRUE;
    case WM_PRINTCLIENT:
      OnPrintClient(reinterpret_cast<HDC>(wParam));
      return TRUE;
    case WM_ERASEBKGND:
      // The skin covers the whole window.
      ::SetWindowLongPtrW(m_window, DWLP_MSGRESULT, TRUE);
      // With DWLP_MSGRESULT TRUE the system treats the background as erased.
      return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // Static and button controls draw their text transparently over the skin, using a hollow
      // brush.
      return OnCtlColor(reinterpret_cast<HDC>(wParam));
    case WM_LBUTTONDOWN:
      OnLButtonDown(lParam);
      return TRUE;
    case WM_KEYDOWN:
      return TRUE;
    case WM_SHOWWINDOW:
      // The shadow follows the window's show, move, size and destroy messages; FALSE keeps default
      // handling.
      OnShowWindow(static_cast<BOOL>(wParam));
      m_shadow.OnParentMessage(message, wParam, lParam);
      return FALSE;
    case WM_MOVE:
    case WM_SIZE:
    case WM_EXITSIZEMOVE:
    case WM_DESTROY:
      m_shadow.OnParentMessage(message, wParam, lParam);
      return FALSE;
    default:
      return FALSE;
  }
}

// The order matters. The language module comes before the skin layout, which loads the label texts
// and picks fonts by language. The capabilities come before the step controls are filled, and the
// lists are filled before LoadPage selects entries in them.
BOOL CQuillonDlg::OnInitDialog() {
  ::SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon.get()));
  ::SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.get()));

  m_configPath = kd::config::ResolveConfigPath(kd::config::PrimaryConfigPath(), kd::config::ProgramDirectory());
  LoadLanguageModule();
  m_windows7 = kd::IsWindows7();
  m_starter = quillon::IsStarterEdition();
  if (m_windows7) m_brightness = std::make_unique<CBrightnessControl>();

  m_overClock = std::make_unique<COverClock>(m_window, kOverClockMessage);
  ReadStepCapabilities();

  SYSTEM_POWER_STATUS power = {};
  // ACLineStatus 1 means on mains; offline, unknown or a failed call opens the battery page.
  const bool onMains = ::GetSystemPowerStatus(&power) && power.ACLineStatus == 1;
  LayOutSkin();
  SetStartPictures(onMains);
  ::SetWindowTextW(m_window, kd::names::kSettingsWindowTitle);

  RefreshBatteryLine();
  // The active scheme's mode is shown first, on the page that matches the current power source.
  m_modes.Start(ModeOfActiveScheme());
  m_controls.PressMode(m_modes.displayed());
  m_showingAc = onMains;
  m_controls.PressPage(m_showingAc);

  quillon::FillRowLists(m_controls, resourceModule());
  FillStepControls();
  ApplyRowVisibility(m_modes.displayed());
  LoadPage();

  m_shadow.Create(m_window);
  m_shadow.SetSize(kShadowSize);
  m_shadow.SetSharpness(kShadowSharpness);
  m_shadow.SetDarkness(kShadowDarkness);
  m_shadow.SetPosition(kShadowOffset, kShadowOffset);
  m_shadow.SetColor(kShadowColour);
  HideTemplateRows();
  ApplyLayeredStyle();
  return TRUE;
}

// The two availability flags are derived from the capabilities read here; they decide which step
// lists the dialog can use.
void CQuillonDlg::ReadStepCapabilities() {
  m_caps.ocType = m_overClock->GetOCType();
  m_caps.dcType = m_overClock->GetDCType();
  m_caps.ocStepCount = m_overClock->GetOCStepCount();
  m_caps.dcStepCount = m_overClock->GetDCStepCount();
  m_caps.autoStepCount = m_overClock->GetAutoStepCount();
  m_overclockListAvailable = quillon::OverclockListAvailable(m_caps);
  m_downclockListAvailable = quillon::DownclockListAvailable(m_caps);
}

// The recorded language is kept even when there is no module file; with an empty path no module is
// loaded.
void CQuillonDlg::LoadLanguageModule() {
  m_languageModule.reset();
  const kd::LanguageChoice choice =
      kd::ChooseLanguageModule(kd::config::ProgramDirectory(), ::GetUserDefaultUILanguage());
  m_language = choice.recorded;
  if (!choice.path.empty()) {
    // Loaded as a data file, so its resources are read and its code is never run.
    m_languageModule.reset(::LoadLibraryExW(choice.path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  }
}

void CQuillonDlg::LayOutSkin() {
  if (m_skin.Create(m_instance, IDB_BACKGROUND)) {
    // The window is the background's size, centred where the template was.
    RECT r;
    ::GetWindowRect(m_window, &r);
    // Example: a template 800 wide at left 100 and a background 780 wide give x = 100 + (800 -
    // 780) / 2 = 110.
    const int x = r.left + ((r.right - r.left) - m_skin.width()) / 2;
    const int y = r.top + ((r.bottom - r.top) - m_skin.height()) / 2;
    ::SetWindowPos(m_window, nullptr, x, y, m_skin.width(), m_skin.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    kd::UniqueRegion shape(quillon::RegionFromBitmap(m_skin.background(), quillon::kShapeKey));
    // The window owns the region once it took it.
    if (shape && ::SetWindowRgn(m_window, shape.get(), TRUE)) shape.release();
  }
  // Controls are placed, attached and styled before the texts load. FitLabels runs last because it
  // needs the final texts.
  quillon::PlaceControls(m_window);
  m_controls.Attach(m_window, m_language);
  quillon::LoadLabelTexts(m_window, resourceModule());
  m_controls.FitLabels(m_language);
}

void CQuillonDlg::HideTemplateRows() {
  // The template's fixed device rows and progress bar belong to an older
  // face of the dialog.
  for (int id = IDC_DEVICE_ROW_FIRST; id <= IDC_DEVICE_ROW_LAST; ++id) {
    ::ShowWindow(::GetDlgItem(m_window, id), SW_HIDE);
  }
  ::ShowWindow(::GetDlgItem(m_window, IDC_PROGRESS), SW_HIDE);
}

// The window becomes layered: pixels in the shape key colour are transparent, and the rest is
// drawn at alpha 238 of 255.
void CQuillonDlg::ApplyLayeredStyle() {
  ::SetWindowLongPtrW(m_window, GWL_EXSTYLE, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(m_window, quillon::kShapeKey, kWindowAlpha, LWA_COLORKEY | LWA_ALPHA);
}

// The protocol decodes wParam into the control id, or into the agent's notice command with a code
// for OnAgentCommand.
void CQuillonDlg::OnCommand(WPARAM wParam) {
  const kd::protocol::Command command = kd::protocol::DecodeCommandParam(wParam);
  switch (command.id) {
    case IDOK:
      OnOK();
      break;
    case IDCANCEL:
    case IDC_CLOSE:
      OnCancel();
      break;
    case IDC_MINIMIZE:
      ::ShowWindow(m_window, SW_MINIMIZE);
      break;
    case IDC_SAVE:
      SaveSettings();
      break;
    case IDC_MODE1:
    case IDC_MODE2:
    case IDC_MODE3:
    case IDC_MODE4:
      // IDC_MODE1 to IDC_MODE4 map to modes 1 to 4 by subtraction, which holds only while the ids
      // are consecutive.
      OnModeButton(command.id - IDC_MODE1 + 1);
      break;
    case IDC_PAGE_BATTERY:
    case IDC_PAGE_MAINS:
      // true for the mains page, false for the battery page.
      OnPageButton(command.id == IDC_PAGE_MAINS);
      break;
    case IDC_ZENTHRA:
      OnZenthraSwitch();
      break;
    case IDC_OSTREL:
      OnOstrelSwitch();
      break;
    case IDC_ENABLE_ALL:
    case IDC_DISABLE_ALL:
      TickAllDevices(command.id == IDC_ENABLE_ALL);
      break;
    case IDC_ADVANCED:
      quillon::LaunchPowerOptions();
      break;
    case kd::protocol::kCmdSettingsNotice:
      OnAgentCommand(command.code);
      break;
    default:
      break;
  }
}

// The device list is filled when the window is shown, for as long as m_deviceListFilled is false.
void CQuillonDlg::OnShowWindow(BOOL shown) {
  if (shown && !m_deviceListFilled) FillDevices();
}

// Saves first, then closes the dialog with IDOK.
void CQuillonDlg::OnOK() {
  SaveSettings();
  EndModal(IDOK);
}

void CQuillonDlg::OnCancel() { EndModal(IDCANCEL); }

void CQuillonDlg::OnPaint() {
  kd::PaintDc dc(m_window);
  PaintWindow(dc.get(), dc.area());
}

// Print requests draw the whole client area, not only an invalid part.
void CQuillonDlg::OnPrintClient(HDC dc) {
  RECT client;
  ::GetClientRect(m_window, &client);
  PaintWindow(dc, client);
}

void CQuillonDlg::PaintWindow(HDC dc, const RECT& area) {
  m_skin.Paint(dc, area);
  m_controls.PaintOverlay(dc, m_batteryPercent);
}

INT_PTR CQuillonDlg::OnCtlColor(HDC dc) {
  ::SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<INT_PTR>(::GetStockObject(NULL_BRUSH));
}

void CQuillonDlg::OnLButtonDown(LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  // Example: a press at (740, 10) is on the title buttons and is ignored; one at (300, 20) drags
  // the window; any press at y 36 or below is left alone.
  const bool onTitleButtons =
      x >= kTitleButtons.left && x <= kTitleButtons.right && y >= kTitleButtons.top && y <= kTitleButtons.bottom;
  if (y >= kCaptionHeight || onTitleButtons) return;
  // A press on the skin's caption moves the window, as one on a real caption would.
  POINT screen = {x, y};
  ::ClientToScreen(m_window, &screen);
  ::SendMessageW(m_window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}
