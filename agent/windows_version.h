// Which Windows the agent runs on: a few features differ on Windows 7.
#pragma once

namespace agent {

// Version 6.1.
bool IsWindows7();

}  // namespace agent
