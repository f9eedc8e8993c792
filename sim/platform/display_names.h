// The device names of the simulated screen, shared by the display seams.
#pragma once

#include <windows.h>

namespace sim::platform {

inline constexpr wchar_t kAdapterDeviceName[] = L"\\\\.\\DISPLAY1";
inline constexpr wchar_t kMonitorDeviceName[] = L"\\\\.\\DISPLAY1\\Monitor0";

// Windows compares device names without regard to case.
inline bool IsAdapterName(LPCWSTR name) { return name != nullptr && ::lstrcmpiW(name, kAdapterDeviceName) == 0; }

}  // namespace sim::platform
