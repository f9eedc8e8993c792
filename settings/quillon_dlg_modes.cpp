// CQuillonDlg: the displayed mode, the hot-key preview, the mode buttons'
// pictures and the commands of the agent.
#include <windows.h>

#include <powrprof.h>

#include "agent_link.h"
#include "command_protocol.h"
#include "config_file.h"
#include "debug_log.h"
#include "fatal_error.h"
#include "mode_table.h"
#include "quillon_dlg.h"
#include "resource.h"
#include "row_visibility.h"

namespace {

using kd::modes::kModeBatterySaving;
using kd::modes::kModeEntertainment;
using kd::modes::kModeHighPerformance;
using kd::modes::kModeQuietOffice;
using quillon::PictureSet;

// Areas of the step-list and custom rows whose bullets come and go.
constexpr RECT kStepRowArea = {22, 440, 32, 478};
constexpr RECT kCustomRowArea = {530, 440, 658, 477};

// Reads an integer key from the mode's own section of the config file at path, passing 0 as the
// last argument; callers treat a result of 0 as the setting being off.
int ReadModeKey(const std::wstring& path, int mode, const wchar_t* key) {
  return kd::config::ReadIntFrom(path, kd::modes::SectionName(mode), key, 0);
}

// Label and list are shown or hidden together, so a row never appears half drawn.
void ShowRow(HWND dialog, int label, int list, bool shown) {
  const int show = shown ? SW_SHOW : SW_HIDE;
  ::ShowWindow(::GetDlgItem(dialog, label), show);
  ::ShowWindow(::GetDlgItem(dialog, list), show);
}

}  // namespace

// PowerGetActiveScheme allocates the GUID it returns; the code frees it with LocalFree, which
// gives back null on success, so any other result is fatal.
int CQuillonDlg::ModeOfActiveScheme() {
  GUID* active = nullptr;
  int mode = kd::modes::kModeNone;
  if (::PowerGetActiveScheme(nullptr, &active) == ERROR_SUCCESS && active != nullptr) {
    mode = kd::modes::ModeFromScheme(*active);
    if (::LocalFree(active) != nullptr) kd::FatalError(L"OnInitDialog:LocalFree(pCurrentScheme)");
  }
  // kModeNone, or a scheme ModeFromScheme doesn't map to a suite mode, falls through to the
  // Entertainment fallback.
  if (kd::modes::IsSuiteMode(mode)) return mode;
  // Another scheme, or none that could be read: Entertainment, and the
  // agent is asked to make it so, so that the dialog, what it saves and the
  // machine speak of the same mode.
  quillon::SendApplyMode(kModeEntertainment);
  return kModeEntertainment;
}

// On battery the High Performance rule always gets value 0, because its overclock key is read only
// for mains; Quiet Office and Battery Saving read the downclock key of the matching source.
void CQuillonDlg::SetStartPictures(bool onMains) {
  const wchar_t* const downclockKey = onMains ? kd::config::kKeyAcDownclock : kd::config::kKeyDcDownclock;
  const int overclock = onMains ? ReadModeKey(m_configPath, kModeHighPerformance, kd::config::kKeyAcOverclock) : 0;
  quillon::ApplyPictureRule(m_pictures, kModeHighPerformance, overclock, m_overclockListAvailable);
  for (int mode : {kModeQuietOffice, kModeBatterySaving}) {
    quillon::ApplyPictureRule(m_pictures, mode, ReadModeKey(m_configPath, mode, downclockKey),
                              m_downclockListAvailable);
  }
  ShowPictures();
}

void CQuillonDlg::ShowPictures() { m_controls.ShowModePictures(m_pictures); }

// Only fills in m_pictures; callers follow it with ShowPictures. When autoPictures is set, every
// button, button 1 included, goes back to normal.
void CQuillonDlg::ClearTurboAndAutoPictures() {
  m_pictures.turboPicture = false;
  m_pictures.buttons[0] = PictureSet::kNormal;
  if (m_pictures.autoPictures) {
    for (PictureSet& set : m_pictures.buttons) set = PictureSet::kNormal;
    m_pictures.autoPictures = false;
  }
}

// Choosing another mode while the boost key owns overclock and the mains overclock key is nonzero
// redraws button 1, then the choice runs through the selection's steps.
void CQuillonDlg::OnModeButton(int mode) {
  if (mode != kModeHighPerformance) {
    const bool acOverclock =
        ReadModeKey(m_configPath, kModeHighPerformance, kd::config::kKeyAcOverclock) != 0;
    if (m_hotKeyOverclock && acOverclock) {
      // Button 1 keeps its step picture only while turboPicture is still set.
      m_pictures.buttons[0] = m_pictures.turboPicture ? PictureSet::kStep : PictureSet::kNormal;
      if (m_pictures.autoPictures) {
        for (int i = 1; i < 4; ++i) m_pictures.buttons[i] = PictureSet::kNormal;
        m_pictures.autoPictures = false;
      }
      ShowPictures();
    }
  }
  RunModeSteps(m_modes.Choose(mode));
}

// The selection object decides what the end of a preview does; its steps may stop the timer, press
// a button or show a mode.
void CQuillonDlg::OnPreviewTimer() { RunModeSteps(m_modes.PreviewEnded()); }

void CQuillonDlg::OnAgentCommand(WORD code) {
  using namespace kd::protocol;
  switch (code) {
    case kNoticeModeHotKey:
      if (::IsIconic(m_window)) {
        // The key brings the window back; it does not step the mode.
        ::ShowWindow(m_window, SW_SHOWNORMAL);
        return;
      }
      ClearTurboAndAutoPictures();
      ShowPictures();
      RunModeSteps(m_modes.HotKey());
      break;
    case kNoticeBrightness:
      RefreshBrightness();
      break;
    case kNoticeRefresh:
      RefreshBatteryLine();
      break;
    case kNoticeSwitchMode1:
    case kNoticeBoostRestored: {
      // Both notices display High Performance: SwitchMode1 turns the boost picture on,
      // BoostRestored turns it off.
      const bool boost = code == kNoticeSwitchMode1;
      m_pictures.turboPicture = boost;
      m_pictures.buttons[0] = boost ? PictureSet::kStep : PictureSet::kNormal;
      if (m_pictures.autoPictures) {
        for (int i = 1; i < 4; ++i) m_pictures.buttons[i] = PictureSet::kNormal;
        m_pictures.autoPictures = false;
      }
      ShowPictures();
      RunModeSteps(m_modes.AgentSwitched(kModeHighPerformance));
      break;
    }
    case kNoticeSwitchMode2:
    case kNoticeSwitchMode3:
    case kNoticeSwitchMode4:
      ClearTurboAndAutoPictures();
      ShowPictures();
      // Subtracting kNoticeSwitchMode1 and adding 1 maps SwitchMode2, 3 and 4 onto modes 2, 3 and
      // 4, as long as the notice codes are consecutive.
      RunModeSteps(m_modes.AgentSwitched(code - kNoticeSwitchMode1 + 1));
      break;
    case kNoticeExternalMode1:
    case kNoticeExternalMode2:
    case kNoticeExternalMode3:
    case kNoticeExternalMode4: {
      const int mode = code - kNoticeExternalMode1 + 1;
      // The step picture appears only when all hold: the switch is to mode 1, the boost key owns
      // overclock, the mains overclock key is nonzero, the list is available, and turbo was not
      // already shown. turboPicture is then cleared either way.
      const bool turbo = code == kNoticeExternalMode1 && m_hotKeyOverclock &&
                         ReadModeKey(m_configPath, kModeHighPerformance, kd::config::kKeyAcOverclock) != 0 &&
                         m_overclockListAvailable && !m_pictures.turboPicture;
      m_pictures.buttons[0] = turbo ? PictureSet::kStep : PictureSet::kNormal;
      m_pictures.turboPicture = false;
      ShowPictures();
      RunModeSteps(m_modes.SchemeChanged(mode));
      break;
    }
    case kNoticeBoostStateChanged:
      // Only ocType 2 rereads the switch from firmware; m_overClock is checked first because
      // RefreshZenthraFromFirmware doesn't check it.
      if (m_overClock && m_caps.ocType == 2) RefreshZenthraFromFirmware();
      break;
    default:
      break;
  }
}

// The steps are applied in a fixed order. When both enableEdits and disableEdits are set, the
// disable comes later and wins. ShowMode reloads the page after the agent has been told, and the
// preview timer starts last.
void CQuillonDlg::RunModeSteps(const quillon::ModeSteps& steps) {
  for (const wchar_t* line : steps.logs) {
    if (line) kd::kSettingsLog(line);
  }
  if (steps.stopTimer) ::KillTimer(m_window, kPreviewTimer);
  if (steps.press) m_controls.PressMode(steps.press);
  // StepListUsable gives the flag left by the last LoadStepList, so the step list is enabled only
  // when its page allows changes.
  if (steps.enableEdits) m_controls.EnableEdits(true, StepListUsable());
  if (steps.disableEdits) m_controls.EnableEdits(false, false);
  if (steps.send) quillon::SendApplyMode(steps.send);
  if (steps.show) ShowMode(steps.show);
  if (steps.startTimer) ::SetTimer(m_window, kPreviewTimer, quillon::ModeSelection::kPreviewMs, nullptr);
}

void CQuillonDlg::ShowMode(int mode) {
  // Edits belong to the mode they were made in.
  for (PageEdits& edits : m_edits) edits = PageEdits{};
  ApplyRowVisibility(mode);
  LoadPage();
}

void CQuillonDlg::ApplyRowVisibility(int mode) {
  // Which rows are visible depends on the mode, the Starter edition, the step controls and
  // capabilities, and whether the boost key owns overclock.
  const quillon::ShownRows rows = quillon::RowsShownIn(mode, m_starter, m_steps, m_caps, m_hotKeyOverclock);
  ShowRow(m_window, IDC_LABEL_BATTERY_DESKTOP, IDC_BATTERY_DESKTOP, rows.batterySavingDesktop);
  ShowRow(m_window, IDC_LABEL_HIDE_SIDEBAR, IDC_HIDE_SIDEBAR, rows.deactivateSidebar);
  ShowRow(m_window, IDC_LABEL_HIDE_ICONS, IDC_HIDE_ICONS, rows.hideDesktopIcons);
  ShowRow(m_window, IDC_LABEL_PRESENTATION, IDC_PRESENTATION, rows.presentationMode);
  ShowRow(m_window, IDC_LABEL_OC_LIST, IDC_OC_LIST, rows.overclockList);
  ShowRow(m_window, IDC_LABEL_DC_LIST, IDC_DC_LIST, rows.downclockList);
  ::RedrawWindow(m_window, &kStepRowArea, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  ::RedrawWindow(m_window, &kCustomRowArea, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
