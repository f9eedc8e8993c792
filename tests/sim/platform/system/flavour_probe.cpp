// Compiled once, linked in both flavours: prints what Windows answers to the
// system seams' questions, one key=value per line. Retail shows Wine's
// answers, sim the virtual notebook's. It calls nothing that changes the
// machine (Wine's ExitWindowsEx would end the session).
#include <windows.h>
#include <winternl.h>
#include <powrprof.h>
#include <wtsapi32.h>

#include <cstdio>

int wmain() {
  std::printf("version=%lx\n", GetVersion());
  DWORD product = 0;
  GetProductInfo(6, 1, 0, 0, &product);
  std::printf("product=%lx\n", product);
  std::printf("language=%x\n", GetUserDefaultUILanguage());
  ADMINISTRATOR_POWER_POLICY policy{};
  std::printf("adminPolicy=%lx\n", static_cast<unsigned long>(CallNtPowerInformation(AdministratorPowerPolicy, nullptr,
                                                                                     0, &policy, sizeof(policy))));
  SYSTEM_POWER_CAPABILITIES caps{};
  GetPwrCapabilities(&caps);
  std::printf("s1=%d s3=%d s4=%d\n", caps.SystemS1, caps.SystemS3, caps.SystemS4);
  SYSTEM_BATTERY_STATE battery{};
  CallNtPowerInformation(SystemBatteryState, nullptr, 0, &battery, sizeof(battery));
  std::printf("battery=%d ac=%d\n", battery.BatteryPresent, battery.AcOnLine);
  HANDLE token = nullptr;
  const BOOL session0 = WTSQueryUserToken(0, &token);
  if (session0) CloseHandle(token);
  std::printf("session0Token=%d\n", session0 ? 1 : 0);
  return 0;
}
