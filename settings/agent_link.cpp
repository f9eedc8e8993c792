#include "agent_link.h"

#include <windows.h>

#include "command_protocol.h"
#include "object_names.h"

namespace quillon {

void SendApplyMode(int mode) {
  HWND agent = ::FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle);
  if (agent == nullptr) return;
  ::SendMessageW(agent, WM_COMMAND, kd::protocol::ApplyModeParam(mode), 0);
}

}  // namespace quillon
