// The on-screen notice shown when the mode changes without the settings
// window: a code posted to the notice program (RAROVE2), chosen by the mode
// and by whether an automatic or stepped overclock goes with it.
#pragma once

#include <string>

#include "command_protocol.h"

namespace agent {

// The installed notice program understands the newer codes: version
// "major.minor.build" with major > 6 and build > 0.
bool IsNewNoticeVersion(const std::wstring& version);

// 0 for modes without a notice.
int ModeNoticeCode(int mode, bool boostActive, bool automatic, bool stepped);

void ShowModeNotice(int mode);

// A notice code (mode, boost toggle, switchable graphics) for the notice
// window's child 108; false when no notice program runs.
bool PostNoticeCode(int code);

// The Zenthra or Quovi step notice (command 202).
void PostStepNotice(kd::protocol::StepNoticeState state);

}  // namespace agent
