// Restarting or shutting the notebook down for a firmware step that takes
// effect only then, without waiting for programs that would hold it up.
// The agent and the settings program both do it, each logging its failures
// under its own prefix.
#pragma once

#include "debug_log.h"

namespace agent {

void ForcedRestart(const kd::DebugLog& log = kd::kAgentLog);
void ForcedShutdown(const kd::DebugLog& log = kd::kAgentLog);

}  // namespace agent
