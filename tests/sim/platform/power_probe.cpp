// Compiled once, linked in both flavours: prints what the power manager
// answers, so the retail build (Wine's own functions) and the sim build
// (the simulated notebook) can be compared.
#include <windows.h>
#include <powrprof.h>

#include <cstdio>

int wmain() {
  GUID* active = nullptr;
  const DWORD rc = PowerGetActiveScheme(nullptr, &active);
  if (rc == ERROR_SUCCESS && active != nullptr) {
    std::printf("PowerGetActiveScheme rc=0 scheme=%08lx-%04x-%04x\n", static_cast<unsigned long>(active->Data1),
                active->Data2, active->Data3);
    LocalFree(active);
  } else {
    std::printf("PowerGetActiveScheme rc=%lu scheme=none\n", static_cast<unsigned long>(rc));
  }
  SYSTEM_POWER_STATUS status{};
  const BOOL ok = GetSystemPowerStatus(&status);
  std::printf("GetSystemPowerStatus ok=%d ac=%u percent=%u\n", ok ? 1 : 0, status.ACLineStatus,
              status.BatteryLifePercent);
  std::fflush(stdout);
  return 0;
}
