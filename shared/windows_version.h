// Which Windows the suite runs on: a few features differ on Windows 7.
#pragma once

namespace kd {

// Version 6.1.
bool IsWindows7();

}  // namespace kd
