// The on-screen notice shown when the mode changes without the settings
// window: a code posted to the notice program (RAROVE2), chosen by the mode
// and by whether an automatic or stepped overclock goes with it.
#pragma once

#include <string>

namespace agent {

// The installed notice program understands the newer codes: version
// "major.minor.build" with major > 6 and build > 0.
bool IsNewNoticeVersion(const std::wstring& version);

// 0 for modes without a notice.
int ModeNoticeCode(int mode, bool boostActive, bool automatic, bool stepped);

void ShowModeNotice(int mode);

}  // namespace agent
