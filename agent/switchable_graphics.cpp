#include "switchable_graphics.h"

#include <powrprof.h>

#include <atomic>
#include <optional>

#include "active_scheme.h"
#include "confirm_dialog.h"
#include "debug_log.h"
#include "mode_notice.h"
#include "power_guids.h"
#include "power_settings/scheme_utilities.h"
#include "power_source.h"
#include "string_ids.h"
#include "timer_ids.h"

namespace agent {
namespace {

std::atomic<GraphicsState> g_state{GraphicsState::kDiscrete};

// What a key press changes, by the present state.
struct KeyStep {
  GraphicsState from;
  const wchar_t* log;
  UINT textId;
  int noticeCode;
  GraphicsState to;
};
constexpr KeyStep kKeySteps[] = {
    {GraphicsState::kIntegrated, L"Change to discrete mode", IDS_VGA_HIGH_PERFORMANCE, 44, GraphicsState::kDiscrete},
    {GraphicsState::kPowerDetection, L"Change to integrated mode", IDS_VGA_POWER_SAVING, 45,
     GraphicsState::kIntegrated},
    {GraphicsState::kDiscrete, L"Change to power detection mode", IDS_VGA_AUTO_DETECT, 46,
     GraphicsState::kPowerDetection},
};

// The setting's values for a state: discrete (1, 1), integrated (0, 0),
// power detection (1, 0).
DWORD AcValue(GraphicsState state) { return state == GraphicsState::kIntegrated ? 0 : 1; }
DWORD DcValue(GraphicsState state) { return state == GraphicsState::kDiscrete ? 1 : 0; }

void WriteIntoEveryScheme(GraphicsState state) {
  WriteSwitchableGraphicsIntoEveryScheme(PowerSource::kAc, AcValue(state));
  WriteSwitchableGraphicsIntoEveryScheme(PowerSource::kDc, DcValue(state));
}

}  // namespace

GraphicsState GraphicsStateFromValues(DWORD ac, DWORD dc, bool onMains) {
  if (ac == 0 && dc == 0) return GraphicsState::kIntegrated;
  if (ac == 1 && dc == 1) return GraphicsState::kDiscrete;
  if (ac == 1 && dc == 0) return GraphicsState::kPowerDetection;
  return onMains ? GraphicsState::kIntegrated : GraphicsState::kDiscrete;
}

void SyncSwitchableGraphics() {
  std::optional<GUID> active = ReadActiveScheme();
  if (!active) return;
  using namespace kd::power;
  DWORD ac = 0;
  DWORD dc = 0;
  if (::PowerReadACValueIndex(nullptr, &*active, &kSubgroupSwitchableGraphics, &kSettingSwitchableGraphics, &ac) !=
          ERROR_SUCCESS ||
      ::PowerReadDCValueIndex(nullptr, &*active, &kSubgroupSwitchableGraphics, &kSettingSwitchableGraphics, &dc) !=
          ERROR_SUCCESS) {
    return;
  }
  g_state = GraphicsStateFromValues(ac, dc, OnMains());
  WriteIntoEveryScheme(g_state);
}

void OnSwitchableGraphicsKey(HWND window) {
  kd::kAgentLog(L"Deriri VGA message");
  const GraphicsState state = g_state;
  for (const KeyStep& step : kKeySteps) {
    if (step.from != state) continue;
    kd::kAgentLog(step.log);
    if (!Confirm(ConfirmDialog::kSwitchableGraphics, {step.textId, IDS_VGA_BLINK, IDS_VGA_CONFIRM})) return;
    PostNoticeCode(step.noticeCode);
    g_state = step.to;
    RestartTimer(window, kSwitchableGraphicsTimer, kKeyTimerMs);
    return;
  }
}

void OnSwitchableGraphicsTimer(HWND window) {
  ::KillTimer(window, kSwitchableGraphicsTimer);
  WriteIntoEveryScheme(g_state);
  if (std::optional<GUID> active = ReadActiveScheme()) ::PowerSetActiveScheme(nullptr, &*active);
}

}  // namespace agent
