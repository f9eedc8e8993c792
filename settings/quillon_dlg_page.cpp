// CQuillonDlg: the page of one power source for the displayed mode, shown,
// switched and saved; the battery line and the brightness refresh.
#include "agent_link.h"
#include "battery_line.h"
#include "debug_log.h"
#include "device_view.h"
#include "mode_table.h"
#include "page_save.h"
#include "page_view.h"
#include "quillon_dlg.h"
#include "resource.h"
#include "step_view.h"

namespace {

// The gauge beside the battery line.
constexpr RECT kGaugeArea = {605, 48, 765, 64};

}  // namespace

// The page button is pressed even when its page is already shown. Only an actual change keeps the
// edits, rereads the new page from the config, and lays that page's kept edits over it.
void CQuillonDlg::OnPageButton(bool ac) {
  m_controls.PressPage(ac);
  if (m_showingAc == ac) return;
  // Unsaved edits are kept aside rather than lost: switching back to the
  // page shows them again, and a Save of that page writes them.
  KeepPageEdits();
  m_showingAc = ac;
  LoadPage();
  RestorePageEdits();
}

void CQuillonDlg::KeepPageEdits() {
  // Slot 1 holds the mains page, slot 0 the battery page.
  PageEdits& edits = m_edits[m_showingAc ? 1 : 0];
  edits.held = true;
  edits.rows = quillon::ReadRowControls(m_controls);
  edits.stepIndex = quillon::SelectedStepIndex(m_window, m_modes.displayed());
  edits.ticks = quillon::ReadDeviceTicks(m_controls.devices().hwnd());
}

void CQuillonDlg::RestorePageEdits() {
  const PageEdits& edits = m_edits[m_showingAc ? 1 : 0];
  // With nothing held, the values LoadPage read from the config stay on screen.
  if (!edits.held) return;
  quillon::ShowRowReadings(m_controls, edits.rows);
  quillon::RestoreStepIndex(m_window, m_modes.displayed(), edits.stepIndex);
  // Ticks are restored only once the device list has rows; before FillDevices it has none.
  if (m_deviceListFilled) quillon::ShowDeviceTicks(m_controls.devices().hwnd(), edits.ticks);
}

void CQuillonDlg::LoadPage() {
  const int mode = m_modes.displayed();
  m_loaded = quillon::LoadPageValues(m_configPath, mode, m_showingAc);
  quillon::PageValues shown = m_loaded;
  CBitmapSlider* brightness = m_controls.SliderOf(quillon::Row::kBrightness);
  // With 11 monitor levels the slider ranges 0 to 10, and a stored percent is shown as its nearest
  // level index. A missing percent, or a negative level, leaves brightness without a value.
  if (m_windows7 && m_brightness && brightness) {
    // The monitor's levels, not the scheme's percent.
    const int levels = static_cast<int>(m_brightness->levels().size());
    brightness->SetRange(0, levels > 0 ? levels - 1 : 0);
    const auto& percent = m_loaded[quillon::Row::kBrightness];
    const int level = percent ? m_brightness->NearestLevel(static_cast<int>(*percent)) : -1;
    shown[quillon::Row::kBrightness].reset();
    if (level >= 0) shown[quillon::Row::kBrightness] = static_cast<DWORD>(level);
  }
  quillon::ShowPageValues(m_controls, shown);
  LoadStepList();
  if (m_deviceListFilled) {
    quillon::ShowDeviceTicks(m_controls.devices().hwnd(),
                             quillon::LoadDeviceTicks(m_configPath, mode, m_showingAc, m_devices));
  }
}

// Builds the save from both the values the page was read as and the controls' current readings,
// plus the selected step and device ticks.
void CQuillonDlg::SaveSettings() {
  const int mode = m_modes.displayed();
  quillon::PageSave save;
  save.rows = quillon::ValuesToSave(m_loaded, quillon::ReadRowControls(m_controls), m_windows7);
  save.stepValue = quillon::StepValueToSave(mode, m_steps, m_caps, m_hotKeyOverclock,
                                            quillon::SelectedStepIndex(m_window, mode));
  save.devices = m_devices;
  save.ticks = quillon::ReadDeviceTicks(m_controls.devices().hwnd());
  save.windows7 = m_windows7;
  const std::optional<int> saved = quillon::SavePage(m_configPath, save);
  // When SavePage returns a step value, the mode button's picture follows it.
  if (saved) ApplyStepPicture(mode, *saved);
  if (m_windows7 && m_brightness) {
    // The monitor takes the level at once, whichever page is shown.
    if (CBitmapSlider* brightness = m_controls.SliderOf(quillon::Row::kBrightness)) {
      m_brightness->SetLevel(brightness->GetPos());
    }
  }
  // What was written is now what the page was read as.
  m_loaded = quillon::LoadPageValues(m_configPath, mode, m_showingAc);
  // Only the saved page's kept edits are dropped; the other page's edits stay held.
  m_edits[m_showingAc ? 1 : 0] = PageEdits{};
  kd::kSettingsLog(L"SaveButton");
  quillon::SendApplyMode(mode);
}

void CQuillonDlg::RefreshBatteryLine() {
  SYSTEM_POWER_STATUS status = {};
  if (!::GetSystemPowerStatus(&status)) return;
  const quillon::BatteryLine line = quillon::ComposeBatteryLine(status, resourceModule());
  // With displayed mode 0 the page is left alone. Otherwise the page follows the power source, and
  // its unsaved edits are kept through OnPageButton.
  if (m_modes.displayed() != 0) OnPageButton(line.page == quillon::PowerPage::kPluggedIn);
  ::SetDlgItemTextW(m_window, IDC_BATTERY_LINE, line.text.c_str());
  m_batteryPercent = line.gaugePercent;
  ::RedrawWindow(m_window, &kGaugeArea, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void CQuillonDlg::RefreshBrightness() {
  SYSTEM_POWER_STATUS status = {};
  if (!::GetSystemPowerStatus(&status)) return;
  // ACLineStatus 1 is online; 0 and the unknown value 255 both count as battery.
  const bool onMains = status.ACLineStatus == 1;
  // A brightness change updates the slider only when the shown page matches the current power
  // source.
  if (onMains != m_showingAc) return;
  CBitmapSlider* slider = m_controls.SliderOf(quillon::Row::kBrightness);
  if (!slider) return;
  if (m_windows7) {
    if (!m_brightness) return;
    const int level = m_brightness->GetCurrentLevelIndex();
    if (level >= 0) slider->SetPos(level);
    return;
  }
  const quillon::PageValues values = quillon::LoadPageValues(m_configPath, m_modes.displayed(), onMains);
  if (values[quillon::Row::kBrightness]) slider->SetPos(static_cast<int>(*values[quillon::Row::kBrightness]));
}

// Setting m_deviceListFilled is what lets LoadPage and RestorePageEdits start writing ticks into
// the list.
void CQuillonDlg::FillDevices() {
  m_devices = quillon::SupportedDevices();
  HWND list = m_controls.devices().hwnd();
  quillon::FillDeviceList(list, m_devices, resourceModule());
  m_deviceListFilled = true;
  quillon::ShowDeviceTicks(list, quillon::LoadDeviceTicks(m_configPath, m_modes.displayed(), m_showingAc, m_devices));
}

void CQuillonDlg::TickAllDevices(bool ticked) { quillon::TickAllDevices(m_controls.devices().hwnd(), ticked); }
