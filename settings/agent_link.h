// The settings window's messages to the agent.
#pragma once

namespace quillon {

// Asks the agent to apply the mode now. Nothing happens when the agent's
// window is not there; its answer is not looked at.
void SendApplyMode(int mode);

}  // namespace quillon
