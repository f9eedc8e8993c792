#include "mode_state.h"

#include <atomic>

#include "mode_table.h"

namespace agent {
namespace {

std::atomic<int> g_currentMode{kd::modes::kModeNone};

}  // namespace

int CurrentMode() { return g_currentMode; }

void SetCurrentMode(int mode) { g_currentMode = mode; }

}  // namespace agent
