/*
 * Skins the settings dialog and gives access to its controls. Constant tables tie each control id
 * to a font, colour, row or bitmap. Attach must run first: it stores the dialog, subclasses the
 * buttons, labels, lists and sliders, and loads the overlay bitmaps. Afterwards FitLabels shrinks
 * long labels, and the Press and Show methods set button faces and states. ListOf and SliderOf
 * translate a setting row into its control, EnableEdits locks controls during a hot-key preview,
 * and PaintOverlay draws the bullets and battery gauge onto the dialog's DC.
 */
#include "dialog_controls.h"

#include "battery_line.h"
#include "resource.h"
#include "skin_layout.h"

namespace quillon {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRowText = 0x291A13;
constexpr COLORREF kTitleText = 0x4C3E38;
constexpr wchar_t kLabelFace[] = L"Arial";

// Labels on one line whose text may be wider than the label in some
// languages (and, for the custom rows, in English with the fonts at hand):
// they shrink, down to a smallest size, until it fits.
struct FittedLabel {
  // Control id of a label also listed in kLabels; FitLabels skips it otherwise.
  int id;
  // The size the shrinking stops at. It is set without being measured, so text may still overflow
  // at this size.
  int smallestPoints;
};
constexpr FittedLabel kFittedLabels[] = {
    {IDC_LABEL_PAGE_BATTERY, 7},    {IDC_LABEL_PAGE_MAINS, 7},   {IDC_LABEL_ADVANCED, 7},
    {IDC_LABEL_BATTERY_DESKTOP, 6}, {IDC_LABEL_HIDE_SIDEBAR, 6}, {IDC_LABEL_HIDE_ICONS, 6},
    {IDC_LABEL_PRESENTATION, 6},
};

// Compared with the language passed to Attach and FitLabels.
constexpr LANGID kSpanish = 1034;
constexpr LANGID kJapanese = 1041;
constexpr LANGID kKorean = 1042;

// Each entry is a control id, text colour, point size and bold flag; ids missing from the dialog
// are skipped.
constexpr LabelStyle kLabels[] = {
    {IDC_BATTERY_LINE, kWhite, 9, false},
    {IDC_LABEL_PAGE_BATTERY, kRowText, 10, false},
    {IDC_LABEL_PAGE_MAINS, kRowText, 10, false},
    {IDC_LABEL_ADVANCED, kRowText, 10, false},
    {IDC_GROUP_DEVICES, kTitleText, 9, true},
    {IDC_GROUP_PROCESSOR, kTitleText, 9, true},
    {IDC_GROUP_MISCELLANEOUS, kTitleText, 9, true},
    {IDC_GROUP_BUTTONS_AND_LID, kTitleText, 9, true},
    {IDC_LABEL_DEVICES, kRowText, 8, false},
    {IDC_LABEL_OC_LIST, kRowText, 8, false},
    {IDC_LABEL_DC_LIST, kRowText, 8, false},
    {IDC_LABEL_ZENTHRA, kRowText, 8, false},
    {IDC_LABEL_OSTREL, kRowText, 8, false},
    {IDC_LABEL_CPU_CONTROL, kRowText, 8, false},
    {IDC_LABEL_MAX_CPU, kRowText, 8, false},
    {IDC_LABEL_MIN_CPU, kRowText, 8, false},
    {IDC_LABEL_SLEEP_AFTER, kRowText, 8, false},
    {IDC_LABEL_HIBERNATE_AFTER, kRowText, 8, false},
    {IDC_LABEL_HDD_OFF, kRowText, 8, false},
    {IDC_LABEL_DISPLAY_OFF, kRowText, 8, false},
    {IDC_LABEL_BRIGHTNESS, kRowText, 8, false},
    {IDC_LABEL_BATTERY_DESKTOP, kRowText, 8, false},
    {IDC_LABEL_HIDE_SIDEBAR, kRowText, 8, false},
    {IDC_LABEL_HIDE_ICONS, kRowText, 8, false},
    {IDC_LABEL_PRESENTATION, kRowText, 8, false},
    {IDC_LABEL_LID_SWITCH, kRowText, 8, false},
    {IDC_LABEL_POWER_BUTTON, kRowText, 8, false},
    {IDC_LABEL_SLEEP_BUTTON, kRowText, 8, false},
    {IDC_LABEL_START_MENU_BUTTON, kRowText, 8, false},
    {IDC_LABEL_WAKE_PASSWORD, kRowText, 8, false},
};

// Labels whose text runs long in some languages.
int LabelPoints(const LabelStyle& label, LANGID language) {
  // For example, IDC_LABEL_BATTERY_DESKTOP is 7 points in Japanese or Korean instead of 8.
  // FitLabels then starts shrinking from this size.
  switch (label.id) {
    case IDC_GROUP_PROCESSOR:
      return language == kSpanish ? 8 : label.points;
    case IDC_LABEL_DISPLAY_OFF:
      return language == kJapanese ? 7 : label.points;
    case IDC_LABEL_BATTERY_DESKTOP:
      return language == kJapanese || language == kKorean ? 7 : label.points;
    case IDC_LABEL_HIDE_ICONS:
      return language == kKorean ? 7 : label.points;
    default:
      return label.points;
  }
}

// The row labels that carry a bullet at their left.
constexpr int kBulletedLabels[] = {
    IDC_LABEL_DEVICES,     IDC_LABEL_OC_LIST,         IDC_LABEL_DC_LIST,     IDC_LABEL_CPU_CONTROL,
    IDC_LABEL_MAX_CPU,     IDC_LABEL_MIN_CPU,         IDC_LABEL_SLEEP_AFTER, IDC_LABEL_HIBERNATE_AFTER,
    IDC_LABEL_HDD_OFF,     IDC_LABEL_DISPLAY_OFF,     IDC_LABEL_BRIGHTNESS,  IDC_LABEL_BATTERY_DESKTOP,
    IDC_LABEL_HIDE_SIDEBAR, IDC_LABEL_HIDE_ICONS,     IDC_LABEL_PRESENTATION};
constexpr int kBulletGap = 8;       // from the bullet's left edge to the label
// PaintOverlay draws the bullet at (left - 8, top + 5) of each label. A label at (60,200), for
// example, gets its bullet at (52,205).
constexpr int kBulletDrop = 5;      // below the label's top

// Lists by control id, setting rows first.
struct ListRow {
  int id;
  Row row;
  // False for the two step lists: ListOf skips them, so Row::kProcessorControl always finds
  // IDC_CPU_CONTROL.
  bool isRow;
};
constexpr ListRow kLists[] = {
    {IDC_CPU_CONTROL, Row::kProcessorControl, true},
    {IDC_SLEEP_AFTER, Row::kSleepAfter, true},
    {IDC_HIBERNATE_AFTER, Row::kHibernateAfter, true},
    {IDC_HDD_OFF, Row::kTurnOffHdd, true},
    {IDC_DISPLAY_OFF, Row::kTurnOffDisplay, true},
    {IDC_LID_SWITCH, Row::kLidSwitch, true},
    {IDC_POWER_BUTTON, Row::kPowerButton, true},
    {IDC_SLEEP_BUTTON, Row::kSleepButton, true},
    {IDC_START_MENU_BUTTON, Row::kStartMenuButton, true},
    {IDC_WAKE_PASSWORD, Row::kWakePassword, true},
    {IDC_HIDE_ICONS, Row::kHideDesktopIcons, true},
    {IDC_PRESENTATION, Row::kPresentationMode, true},
    {IDC_BATTERY_DESKTOP, Row::kBatterySavingDesktop, true},
    {IDC_HIDE_SIDEBAR, Row::kDeactivateSidebar, true},
    {IDC_OC_LIST, Row::kProcessorControl, false},
    {IDC_DC_LIST, Row::kProcessorControl, false},
};

struct SliderRow {
  int id;
  Row row;
};
// AttachSliders and SliderOf pair m_sliders[i] with kSliders[i]. The two must keep the same order,
// and m_sliders must be no longer than this table.
constexpr SliderRow kSliders[] = {
    {IDC_MAX_CPU, Row::kMaxProcessorState},
    {IDC_MIN_CPU, Row::kMinProcessorState},
    {IDC_BRIGHTNESS, Row::kBrightness},
};

// Lists a hot-key preview disables besides the step lists.
constexpr int kEditLists[] = {IDC_CPU_CONTROL,  IDC_SLEEP_AFTER,  IDC_HIBERNATE_AFTER,   IDC_HDD_OFF,
                              IDC_DISPLAY_OFF,  IDC_LID_SWITCH,   IDC_POWER_BUTTON,      IDC_SLEEP_BUTTON,
                              IDC_START_MENU_BUTTON, IDC_WAKE_PASSWORD};
// Disabled along with kEditLists by EnableEdits.
constexpr int kEditButtons[] = {IDOK, IDCANCEL, IDC_SAVE, IDC_ENABLE_ALL, IDC_DISABLE_ALL};

// The list frame and colours every list gets.
constexpr COLORREF kListSelectedBack = 0x4C3E38;
constexpr COLORREF kListSelectedText = 0xFFFFFF;
constexpr COLORREF kListNormalBack = 0x9D8E85;
constexpr COLORREF kListNormalText = 0xFFFFFF;

// Text margins (left, top, right, bottom) of the buttons that show text.
constexpr RECT kWideButtonMargins = {0, 6, 0, 6};   // OK, Cancel, Save: 30 high
// The top and bottom margins centre one line of text on the button bitmaps.
constexpr RECT kSmallButtonMargins = {0, 3, 0, 3};  // Enable All, switches: 20 and 21 high

// The device list, under its label.
constexpr RECT kDeviceListRect = {35, 320, 256, 420};
constexpr COLORREF kDeviceListBack = RGB(191, 209, 229);

// The battery gauge.
constexpr POINT kGaugeLevel = {605, 48};
constexpr POINT kGaugeFrame = {631, 48};
constexpr POINT kGaugeFill = {634, 50};
constexpr int kGaugeFillHeight = 8;
// The position in this table is the index into m_batteryLevels, so the bitmap loaded in Attach and
// the one matched in PaintOverlay agree.
constexpr UINT kGaugeLevelIds[4] = {IDB_BATTERY_EMPTY, IDB_BATTERY_LOW, IDB_BATTERY_MEDIUM, IDB_BATTERY_HIGH};

void StyleButton(BananaBtn& button, HWND dialog, int id, UINT normal, UINT hover, UINT pressed, const RECT* margins) {
  button.Attach(dialog, id);
  // Margins are given only for buttons that show text; a null pointer means a picture-only button.
  if (margins) button.SetMargins(margins->left, margins->top, margins->right, margins->bottom);
  button.SetBitmaps(normal, hover, pressed);
  button.SetShowText(margins != nullptr);
  button.SetTextColor(kWhite);
}

// The rectangle is in dialog client coordinates, or empty when the child does not exist.
RECT ChildRect(HWND dialog, int id) {
  RECT r = {};
  HWND child = ::GetDlgItem(dialog, id);
  if (!child) return r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

void DialogControls::Attach(HWND dialog, LANGID language) {
  m_dialog = dialog;
  AttachButtons(dialog);
  AttachLabels(dialog, language);
  AttachLists(dialog);
  AttachSliders(dialog);

  // Created here at kDeviceListRect, not subclassed from an existing child.
  m_devices.Create(dialog, IDC_DEVICE_LIST, kDeviceListRect);
  m_devices.SetBackground(kDeviceListBack);
  m_devices.SetFont(L"MS Sans Serif", 8);

  // The bitmaps come from the module that owns the dialog.
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
  m_bullet.Load(instance, IDB_BULLET, true);
  for (int i = 0; i < 4; ++i) m_batteryLevels[i].Load(instance, kGaugeLevelIds[i], true);
  m_batteryFrame.Load(instance, IDB_BATTERY_FRAME, true);
  m_batteryFill.Load(instance, IDB_BATTERY_FILL, false);
}

void DialogControls::AttachButtons(HWND dialog) {
  StyleButton(m_minimize, dialog, IDC_MINIMIZE, IDB_MINIMIZE_NORMAL, IDB_MINIMIZE_HOVER, IDB_MINIMIZE_PRESSED, nullptr);
  StyleButton(m_close, dialog, IDC_CLOSE, IDB_CLOSE_NORMAL, IDB_CLOSE_HOVER, IDB_CLOSE_PRESSED, nullptr);
  StyleButton(m_ok, dialog, IDOK, IDB_OK_NORMAL, IDB_OK_HOVER, IDB_OK_PRESSED, &kWideButtonMargins);
  StyleButton(m_cancel, dialog, IDCANCEL, IDB_CANCEL_NORMAL, IDB_CANCEL_HOVER, IDB_CANCEL_PRESSED,
              &kWideButtonMargins);
  StyleButton(m_save, dialog, IDC_SAVE, IDB_SAVE_NORMAL, IDB_SAVE_HOVER, IDB_SAVE_PRESSED, &kWideButtonMargins);
  StyleButton(m_enableAll, dialog, IDC_ENABLE_ALL, IDB_ALL_NORMAL, IDB_ALL_HOVER, IDB_ALL_PRESSED,
              &kSmallButtonMargins);
  StyleButton(m_disableAll, dialog, IDC_DISABLE_ALL, IDB_ALL_NORMAL, IDB_ALL_HOVER, IDB_ALL_PRESSED,
              &kSmallButtonMargins);
  StyleButton(m_advanced, dialog, IDC_ADVANCED, IDB_ADVANCED_NORMAL, IDB_ADVANCED_HOVER, IDB_ADVANCED_PRESSED,
              nullptr);
  // The switches' faces come with their state.
  StyleButton(m_zenthra, dialog, IDC_ZENTHRA, IDB_ZENTHRA_OFF_NORMAL, IDB_ZENTHRA_OFF_HOVER,
              IDB_ZENTHRA_OFF_PRESSED, &kSmallButtonMargins);
  StyleButton(m_ostrel, dialog, IDC_OSTREL, IDB_OSTREL_OFF_NORMAL, IDB_OSTREL_OFF_HOVER, IDB_OSTREL_OFF_PRESSED,
              &kSmallButtonMargins);

  // Mode buttons get the hand cursor to mark them as clickable.
  const HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
  for (int i = 0; i < 4; ++i) {
    m_modes[i].Attach(dialog, IDC_MODE1 + i);
    m_modes[i].SetCursor(hand);
  }
  // Default pictures are used until the caller knows the modes' real settings.
  ShowModePictures(ModePictures{});
  m_pages[0].Attach(dialog, IDC_PAGE_BATTERY);
  m_pages[1].Attach(dialog, IDC_PAGE_MAINS);
  for (BananaRadioEx& page : m_pages) page.LoadImages();
}

void DialogControls::AttachLabels(HWND dialog, LANGID language) {
  for (const LabelStyle& style : kLabels) {
    // Each label lives on the heap, so its address stays the same as m_labels grows and its
    // subclassing keeps working.
    auto label = std::make_unique<CXColorStatic>();
    if (!label->Attach(dialog, style.id)) continue;
    label->SetFont(kLabelFace, LabelPoints(style, language), style.bold);
    label->SetTextColor(style.colour);
    // Above the buttons some labels sit on (the page buttons, the power
    // options): a label takes no clicks, so they still reach the button.
    ::SetWindowPos(label->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_labels.push_back(std::move(label));
  }
}

void DialogControls::AttachLists(HWND dialog) {
  for (const ListRow& entry : kLists) {
    auto list = std::make_unique<CBitComboBox>();
    // Attached before it is filled: the list may be created anew.
    if (!list->Attach(dialog, entry.id)) continue;
    list->LoadFace();
    list->SetListFrame(IDB_LISTFRAME_LEFT, IDB_LISTFRAME_RIGHT, IDB_LISTFRAME_EDGE, IDB_LISTFRAME_EDGE);
    list->SetListColours(kListSelectedBack, kListSelectedText, kListNormalBack, kListNormalText);
    m_lists.push_back(std::move(list));
  }
}

// Each slider runs from 0 to 100 and starts at 100.
void DialogControls::AttachSliders(HWND dialog) {
  for (size_t i = 0; i < m_sliders.size(); ++i) {
    CBitmapSlider& slider = m_sliders[i];
    slider.Attach(dialog, kSliders[i].id);
    slider.SetBitmapChannel(IDB_SLIDER_CHANNEL);
    slider.SetBitmapThumb(IDB_SLIDER_THUMB);
    slider.SetRange(0, 100);
    slider.SetPos(100);
  }
}

// Linear search by control id; returns nullptr for a label that failed to attach.
CXColorStatic* DialogControls::LabelOf(int id) {
  for (auto& label : m_labels) {
    if (label->id() == id) return label.get();
  }
  return nullptr;
}

// Each step measures the text at the current size and, if it is too wide, sets one point less. For
// example, starting at 10 with a smallest of 7: sizes 10, 9 and 8 are tried, and a failure at 8
// leaves 7.
void DialogControls::FitLabels(LANGID language) {
  WindowDc screen(nullptr);
  for (const FittedLabel& fitted : kFittedLabels) {
    CXColorStatic* label = LabelOf(fitted.id);
    const LabelStyle* style = nullptr;
    for (const LabelStyle& candidate : kLabels) {
      if (candidate.id == fitted.id) style = &candidate;
    }
    if (!label || !style) continue;
    wchar_t text[256] = L"";
    // At most 255 characters are measured.
    const int length = ::GetWindowTextW(label->hwnd(), text, 256);
    RECT area = {};
    ::GetClientRect(label->hwnd(), &area);
    for (int points = LabelPoints(*style, language); points > fitted.smallestPoints; --points) {
      UniqueFont font(::CreateFontW(-::MulDiv(points, ::GetDeviceCaps(screen.get(), LOGPIXELSY), 72), 0, 0, 0,
                                    style->bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_SWISS, kLabelFace));
      SelectedObject selected(screen.get(), font.get());
      SIZE extent = {};
      // The client rectangle starts at 0, so its right edge equals its width.
      if (::GetTextExtentPoint32W(screen.get(), text, length, &extent) && extent.cx <= area.right) break;
      label->SetFont(kLabelFace, points - 1, style->bold);
    }
  }
}

void DialogControls::ShowModePictures(const ModePictures& pictures) {
  for (int i = 0; i < 4; ++i) {
    // Mode numbers start at 1, so button i shows mode i + 1.
    const ButtonPictures set = PicturesOf(i + 1, pictures.buttons[i]);
    m_modes[i].SetBitmaps(set.normal, set.hover, set.pressed, set.selected);
  }
}

void DialogControls::PressMode(int mode) {
  for (int i = 0; i < 4; ++i) {
    const int wanted = i + 1 == mode ? kStateSelected : kStateNormal;
    // Only buttons whose state differs are set, which avoids needless repaints. A mode outside 1
    // to 4 leaves every button normal.
    if (m_modes[i].GetState() != wanted) m_modes[i].SetState(wanted);
  }
}

void DialogControls::PressPage(bool ac) {
  // ac true selects the mains page, m_pages[1], and clears the battery page.
  m_pages[ac ? 1 : 0].SetState(kStateSelected);
  m_pages[ac ? 0 : 1].SetState(kStateNormal);
}

HWND DialogControls::ListOf(Row row) const {
  for (const ListRow& entry : kLists) {
    if (entry.isRow && entry.row == row) return ::GetDlgItem(m_dialog, entry.id);
  }
  return nullptr;
}

CBitmapSlider* DialogControls::SliderOf(Row row) {
  for (size_t i = 0; i < m_sliders.size(); ++i) {
    if (kSliders[i].row == row) return &m_sliders[i];
  }
  return nullptr;
}

void DialogControls::EnableEdits(bool enable, bool stepListsUsable) {
  for (int id : kEditButtons) ::EnableWindow(::GetDlgItem(m_dialog, id), enable);
  for (int id : kEditLists) ::EnableWindow(::GetDlgItem(m_dialog, id), enable);
  // The step lists are enabled only when edits are allowed and the caller says the lists are
  // usable.
  for (int id : {IDC_OC_LIST, IDC_DC_LIST}) ::EnableWindow(::GetDlgItem(m_dialog, id), enable && stepListsUsable);
  for (CBitmapSlider& slider : m_sliders) slider.Enable(enable);
}

void DialogControls::PaintOverlay(HDC dc, int batteryPercent) const {
  for (int id : kBulletedLabels) {
    HWND label = ::GetDlgItem(m_dialog, id);
    // Hidden labels get no bullet.
    if (!label || !::IsWindowVisible(label)) continue;
    const RECT r = ChildRect(m_dialog, id);
    m_bullet.Draw(dc, r.left - kBulletGap, r.top + kBulletDrop);
  }
  const UINT level = BatteryLevelBitmap(batteryPercent);
  for (int i = 0; i < 4; ++i) {
    // Exactly one level bitmap is drawn, the one whose id matches; if none matches, no level is
    // drawn.
    if (kGaugeLevelIds[i] == level) m_batteryLevels[i].Draw(dc, kGaugeLevel.x, kGaugeLevel.y);
  }
  m_batteryFrame.Draw(dc, kGaugeFrame.x, kGaugeFrame.y);
  const int fill = BatteryFillWidth(batteryPercent);
  // Stretched to the fill width; a width of zero or less draws no fill.
  if (fill > 0) m_batteryFill.DrawStretched(dc, kGaugeFill.x, kGaugeFill.y, fill, kGaugeFillHeight);
}

}  // namespace quillon
