// The three registered window messages, registered during static
// initialisation so every unit sees them before start-up begins.
#pragma once

#include <windows.h>

namespace agent {

extern const UINT kMsgHotkey;          // firmware hot-key service -> agent
extern const UINT kMsgZenthraSuspend;  // gadget server -> agent, before a suspend
extern const UINT kMsgSleepPolicy;     // gadget server -> agent, S1 / S3 policy

}  // namespace agent
