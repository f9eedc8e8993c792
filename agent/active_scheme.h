// The power scheme Windows has active.
#pragma once

#include <windows.h>

#include <optional>

namespace agent {

// Absent when Windows cannot say.
std::optional<GUID> ReadActiveScheme();

// The suite mode whose scheme is active; 0 for any other scheme or none.
int ActiveSuiteMode();

}  // namespace agent
