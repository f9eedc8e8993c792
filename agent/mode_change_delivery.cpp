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
    ShowModeNotice(CurrentMode());
    // An application in progress is waited for, not cut short, so the new
    // thread applies after it.
    CancelDelayedApply();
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
