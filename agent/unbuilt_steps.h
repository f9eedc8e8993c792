// Steps of start-up, removal and shutdown whose units are not in this build
// yet. Each stands at its place in the order and does nothing but log
// "<step> not built" (when diagnostics are on); the units that own them
// replace these definitions.
#pragma once

#include <windows.h>

namespace agent {

// Finishing initialisation.
void DetectModelAndBootScheme();

}  // namespace agent
