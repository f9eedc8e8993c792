/*
 * Switches the firmware's quiet fan mode through a firmware channel. It first asks the firmware
 * whether the mode exists, and only then sends quiet or normal requests. Support is asked about at
 * monitoring start or, failing that, at the first change.
 */
#include "quiet_mode.h"

#include <powrprof.h>

#include "firmware_channel.h"

namespace agent {
namespace {

// Argument codes for the quiet-mode method: ask, quiet, normal.
constexpr int kQuery = 0;
constexpr int kQuiet = 1;
constexpr int kNormal = 2;
constexpr DWORD kAttributeHide = 1;

// Each request opens the device for itself and closes it after.
bool CallQuietMode(int argument, int* result) {
  FirmwareChannel device;
  *result = 0;
  // The result is zeroed first, so a failed open or call reports 0.
  return device.Open() && device.Call(kMethodQuietMode, argument, result);
}

}  // namespace

void CPowerSettingQuietMode::SetUp() {
  ::PowerWriteSettingAttributes(&subgroup(), &setting(), kAttributeHide);
}

void CPowerSettingQuietMode::OnMonitoringStarted() { QuerySupport(); }

void CPowerSettingQuietMode::QuerySupport() {
  // Marked as asked even when the call fails, so OnPowerSettingChanged does not ask again.
  m_queried = true;
  int result = 0;
  if (!CallQuietMode(kQuery, &result)) {
    Log(L"QuietMode call QMOD failed");
  } else if (result != 0) {
    Log(L"QuietMode supported");
    // Once set, support is never cleared within this object.
    m_supported = 1;
  } else {
    Log(L"QuietMode not supported");
  }
}

int CPowerSettingQuietMode::OnPowerSettingChanged(DWORD value) {
  Log(L"PowerSettingChanged", static_cast<int>(value));
  if (!m_queried) QuerySupport();
  // Without support, nothing is sent and the change reports 0.
  if (!m_supported) return 0;
  int result = 0;
  if (value != 0) {
    const bool ok = CallQuietMode(kQuiet, &result);
    Log(ok ? L"QuietMode 1(quiet) KRV[QMOD] success" : L"QuietMode 1(quiet) KRV[QMOD] failed");
    return ok ? 1 : 0;
  }
  const bool ok = CallQuietMode(kNormal, &result);
  Log(ok ? L"QuietMode 2(normal) KRV[QMOD] success" : L"QuietMode 2(normal) KRV[QMOD] failed");
  return ok ? 1 : 0;
}

}  // namespace agent
