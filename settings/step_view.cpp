#include "step_view.h"

#include "mode_table.h"
#include "resource.h"
#include "resource_text.h"

namespace quillon {
namespace {

void Fill(HWND list, const std::vector<StepEntry>& entries, HMODULE resources) {
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (const StepEntry& entry : entries) {
    const std::wstring text = LoadResourceText(resources, entry.textId);
    const LRESULT index = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index >= 0) ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), entry.value);
  }
}

void Show(HWND dialog, int id, bool shown) { ::ShowWindow(::GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE); }

}  // namespace

int StepListId(int mode) { return mode == kd::modes::kModeHighPerformance ? IDC_OC_LIST : IDC_DC_LIST; }

void FillStepViews(HWND dialog, const StepControls& steps, HMODULE resources) {
  Fill(::GetDlgItem(dialog, IDC_OC_LIST), steps.overclock, resources);
  Fill(::GetDlgItem(dialog, IDC_DC_LIST), steps.downclock, resources);
  ::EnableWindow(::GetDlgItem(dialog, IDC_OC_LIST), steps.overclockRow);
  ::EnableWindow(::GetDlgItem(dialog, IDC_DC_LIST), steps.downclockRow);
  Show(dialog, IDC_ZENTHRA, steps.zenthraSwitch);
  Show(dialog, IDC_LABEL_ZENTHRA, steps.zenthraSwitch);
  Show(dialog, IDC_OSTREL, steps.ostrelSwitch);
  Show(dialog, IDC_LABEL_OSTREL, steps.ostrelSwitch);
}

bool ShowStepSelection(HWND dialog, int mode, const StepControls& steps, const StepSelection& selection) {
  HWND list = ::GetDlgItem(dialog, StepListId(mode));
  const int index = StepEntryIndex(StepListOf(mode, steps), selection.value);
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  const bool rowUsable = mode == kd::modes::kModeHighPerformance ? steps.overclockRow : steps.downclockRow;
  const bool enabled = rowUsable && selection.enabled;
  ::EnableWindow(list, enabled);
  ::InvalidateRect(list, nullptr, FALSE);
  return enabled;
}

int SelectedStepIndex(HWND dialog, int mode) {
  return static_cast<int>(::SendMessageW(::GetDlgItem(dialog, StepListId(mode)), CB_GETCURSEL, 0, 0));
}

void RestoreStepIndex(HWND dialog, int mode, int index) {
  HWND list = ::GetDlgItem(dialog, StepListId(mode));
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ::InvalidateRect(list, nullptr, FALSE);
}

void SelectStepsOff(HWND dialog) {
  for (int id : {IDC_OC_LIST, IDC_DC_LIST}) {
    HWND list = ::GetDlgItem(dialog, id);
    ::SendMessageW(list, CB_SETCURSEL, 0, 0);
    ::InvalidateRect(list, nullptr, FALSE);
  }
}

}  // namespace quillon
