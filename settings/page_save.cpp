#include "page_save.h"

#include <powrprof.h>

#include "step_lists.h"
#include "unique_handle.h"

namespace quillon {
namespace {

// Windows re-reads the active scheme, so values written into it so far
// take effect.
void ReapplyActiveScheme() {
  GUID* active = nullptr;
  if (::PowerGetActiveScheme(nullptr, &active) != ERROR_SUCCESS || active == nullptr) return;
  kd::UniqueLocalMem buffer(active);
  ::PowerSetActiveScheme(nullptr, active);
}

}  // namespace

std::optional<int> SavePage(const std::wstring& configPath, const PageSave& save) {
  const PageValues& rows = save.rows;
  SaveProcessorControl(configPath, rows);
  if (save.stepValue) SaveStepValue(configPath, rows.mode, rows.ac, *save.stepValue);
  SaveCustomRows(rows);
  ReapplyActiveScheme();
  SaveSchemeRows(rows, save.windows7);
  SaveDeviceTicks(configPath, rows.mode, rows.ac, save.devices, save.ticks);
  SaveButtonRows(rows);
  return save.stepValue;
}

}  // namespace quillon
