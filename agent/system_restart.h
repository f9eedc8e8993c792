// Restarting or shutting the notebook down for a firmware step that takes
// effect only then, without waiting for programs that would hold it up.
#pragma once

namespace agent {

void ForcedRestart();
void ForcedShutdown();

}  // namespace agent
