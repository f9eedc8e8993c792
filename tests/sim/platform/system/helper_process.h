// Starts sim_platform_helper.exe (beside the test program) as a second
// process of the simulated machine.
#pragma once

#include <windows.h>

#include <string>

#include "unique_handle.h"

namespace sim_test {

std::wstring HelperPath();

// The started process, or an empty handle.
kd::UniqueHandle StartHelper(const std::wstring& arguments);

// Waits for the process and returns its exit code; STILL_ACTIVE on time-out.
DWORD WaitForExit(HANDLE process, DWORD timeoutMs);

}  // namespace sim_test
