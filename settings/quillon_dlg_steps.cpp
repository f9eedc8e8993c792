// CQuillonDlg: the overclock and downclock lists, the Zenthra and Ostrel
// switches and what a resume changes about them.
#include "debug_log.h"
#include "mode_table.h"
#include "quillon_dlg.h"
#include "resource.h"
#include "resource_text.h"
#include "step_switches.h"
#include "step_view.h"
#include "switch_actions.h"

namespace {

// Literal text takes precedence over a resource id. The invalidate repaints without erasing.
void SetFace(BananaBtn& button, const quillon::SwitchFace& face, HMODULE resources) {
  button.SetBitmaps(face.normal, face.hover, face.pressed);
  const std::wstring text = face.text ? std::wstring(face.text) : quillon::LoadResourceText(resources, face.textId);
  ::SetWindowTextW(button.hwnd(), text.c_str());
  ::InvalidateRect(button.hwnd(), nullptr, FALSE);
}

}  // namespace

// The hot-key flag is read, and the overclock list hidden, even without an overclock object.
// Without one the function returns early, m_steps keeps its prior contents, and the switches are
// never read.
void CQuillonDlg::FillStepControls() {
  m_hotKeyOverclock = quillon::ReadHotKeyOverclock(m_configPath);
  // The boost key owns the overclock step then.
  if (m_hotKeyOverclock) ::ShowWindow(::GetDlgItem(m_window, IDC_OC_LIST), SW_HIDE);
  if (!m_overClock) return;
  m_steps = quillon::FillStepControls(m_caps, m_hotKeyOverclock);
  quillon::FillStepViews(m_window, m_steps, resourceModule());
  if (m_steps.zenthraSwitch) {
    // Any nonzero step counts as on; SetZenthraFace also stores that state in the config.
    const unsigned char step = m_overClock->GetOCStep();
    m_ocOn = step != 0;
    kd::kSettingsLog(L"OC Step", step);
    SetZenthraFace(m_ocOn);
  }
  if (m_steps.ostrelSwitch) {
    const unsigned char step = m_overClock->GetDCStep();
    m_dcOn = step != 0;
    kd::kSettingsLog(L"DC Step", step);
    SetOstrelFace(m_dcOn);
  }
}

void CQuillonDlg::LoadStepList() {
  const int mode = m_modes.displayed();
  const quillon::StepSelection selection = quillon::LoadStepSelection(m_configPath, mode, m_showingAc);
  // The enabled state returned here is what StepListUsable later reports to RunModeSteps.
  m_stepListEnabled = quillon::ShowStepSelection(m_window, mode, m_steps, selection);
  // A page switch during a preview leaves the list waiting with the others.
  if (m_modes.previewing()) ::EnableWindow(::GetDlgItem(m_window, quillon::StepListId(mode)), FALSE);
  ApplyStepPicture(mode, selection.value);
}

bool CQuillonDlg::StepListUsable() const { return m_stepListEnabled; }

// High Performance checks the overclock list's availability; every other mode checks the downclock
// list's.
void CQuillonDlg::ApplyStepPicture(int mode, int value) {
  const bool available =
      mode == kd::modes::kModeHighPerformance ? m_overclockListAvailable : m_downclockListAvailable;
  quillon::ApplyPictureRule(m_pictures, mode, value, available);
  ShowPictures();
}

// Unlike SetOstrelFace, this also writes the switch state to the config file.
void CQuillonDlg::SetZenthraFace(bool on) {
  SetFace(m_controls.zenthra(), quillon::ZenthraFace(on), resourceModule());
  quillon::StoreZenthraFace(m_configPath, on);
}

void CQuillonDlg::SetOstrelFace(bool on) { SetFace(m_controls.ostrel(), quillon::OstrelFace(on), resourceModule()); }

// True only for IDOK; any other answer from the box counts as a refusal.
bool CQuillonDlg::ConfirmSwitch(UINT textId) {
  const std::wstring text = quillon::LoadResourceText(resourceModule(), textId);
  return ::MessageBoxW(m_window, text.c_str(), quillon::kSwitchBoxCaption, quillon::kSwitchBoxStyle) == IDOK;
}

// RunSwitchClick follows the plan chosen by ocType. When it calls setStep, on writes
// GetOCStepCount() as the step and off writes 0, and the face changes before firmware is written.
void CQuillonDlg::OnZenthraSwitch() {
  if (!m_overClock) return;
  quillon::SwitchCallbacks callbacks;
  callbacks.confirm = [this](UINT textId) { return ConfirmSwitch(textId); };
  callbacks.setStep = [this](bool on) {
    m_ocOn = on;
    SetZenthraFace(on);
    m_overClock->SetOCStep(on ? m_overClock->GetOCStepCount() : 0, 1, 1);
    kd::kSettingsLog(on ? L"vantor ***1" : L"vantor ***2");
  };
  callbacks.afterSwitch = [](quillon::AfterSwitch after) { return quillon::PerformAfterSwitch(after, true); };
  quillon::RunSwitchClick(quillon::ZenthraPlan(m_caps.ocType), m_ocOn, callbacks);
}

void CQuillonDlg::OnOstrelSwitch() {
  if (!m_overClock) return;
  quillon::SwitchCallbacks callbacks;
  callbacks.confirm = [this](UINT textId) { return ConfirmSwitch(textId); };
  callbacks.setStep = [this](bool on) {
    m_dcOn = on;
    SetOstrelFace(on);
    const unsigned long count = m_overClock->GetDCStepCount();
    m_overClock->SetDCStep(on ? count : 0, 1);
    if (on) kd::kSettingsLog(L"DC step", static_cast<int>(count));
  };
  callbacks.afterSwitch = [](quillon::AfterSwitch after) { return quillon::PerformAfterSwitch(after, false); };
  quillon::RunSwitchClick(quillon::OstrelPlan(m_caps.dcType), m_dcOn, callbacks);
}

// Pictures and lists reset only when ResetStoredSteps reports kStoredAndUi. The sleep policy is
// restored even without an overclock object, but firmware reads need one.
void CQuillonDlg::OnResume() {
  const quillon::ResumePlan plan = quillon::PlanResume(m_caps.ocType, m_caps.dcType);
  if (plan.resetStoredSteps && quillon::ResetStoredSteps(m_configPath) == quillon::StepReset::kStoredAndUi) {
    m_pictures = quillon::ModePictures{};
    ShowPictures();
    quillon::SelectStepsOff(m_window);
  }
  if (plan.restoreSleepPolicy) quillon::RestoreSleepPolicyAfterS1();
  if (!m_overClock) return;
  if (plan.refreshZenthra) RefreshZenthraFromFirmware();
  if (plan.refreshOstrel) {
    m_dcOn = m_overClock->GetDCStep() != 0;
    SetOstrelFace(m_dcOn);
  }
}

// Precondition: m_overClock must be non-null, since it is used unchecked; both callers test it
// first.
void CQuillonDlg::RefreshZenthraFromFirmware() {
  m_ocOn = m_overClock->GetOCStep() != 0;
  SetZenthraFace(m_ocOn);
}
