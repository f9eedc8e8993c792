#include "mode_change_delivery.h"

#include "command_protocol.h"
#include "delayed_apply.h"
#include "mode_notice.h"
#include "mode_state.h"
#include "mode_table.h"
#include "settings_window.h"

namespace agent {
namespace {

void Deliver(int code) {
  ApplyTiming timing = ApplyTiming::kDontWait;
  if (FindSettingsWindow()) {
    NotifySettingsWindow(static_cast<WORD>(code));
  } else {
    ModeState& modes = Modes();
    ShowModeNotice(modes.current);
    // An application under way is waited for, not cut short; it leaves its
    // own mode behind, so the mode this event chose is set again after it
    // for the new thread to apply.
    const int current = modes.current;
    const int requested = modes.requested;
    CancelDelayedApply();
    modes.current = current;
    modes.requested = requested;
    timing = ApplyTiming::kWait;
  }
  StartDelayedApply(timing);
}

}  // namespace

int ReturnNoticeCode(int mode) {
  switch (mode) {
    case kd::modes::kModeEntertainment:
    case kd::modes::kModeQuietOffice:
    case kd::modes::kModeBatterySaving:
      return kd::protocol::SwitchModeNotice(mode);
    default:
      return kd::protocol::kNoticeBoostRestored;
  }
}

void DeliverEnteringHighPerformance() { Deliver(kd::protocol::kNoticeSwitchMode1); }

void DeliverReturnToRememberedMode() { Deliver(ReturnNoticeCode(Modes().rememberedMode)); }

}  // namespace agent
