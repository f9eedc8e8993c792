#include "registered_messages.h"

#include "object_names.h"

namespace agent {

const UINT kMsgHotkey = ::RegisterWindowMessageW(kd::names::kHotkeyMessage);
const UINT kMsgZenthraSuspend = ::RegisterWindowMessageW(kd::names::kZenthraSuspendMessage);
const UINT kMsgSleepPolicy = ::RegisterWindowMessageW(kd::names::kSleepPolicyMessage);

}  // namespace agent
