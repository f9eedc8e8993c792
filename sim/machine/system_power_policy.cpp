/*
 * Builds a factory SYSTEM_POWER_POLICY and stores it as a raw REG_BINARY value under
 * kSessionPowerKey in HKLM's 64-bit view. ReadSystemSleepRange reads that record back and hands
 * out only its sleep-state range.
 */
#include "system_power_policy.h"

#include <cstddef>

#include "unique_handle.h"

namespace sim::power {
namespace {

// The record goes to the registry as raw bytes, so its size and the MinSleep and MaxSleep offsets
// must match Windows' layout; a different packing fails the build instead of writing a shifted
// record.
static_assert(sizeof(SYSTEM_POWER_POLICY) == 232, "Windows' record is 232 bytes");
static_assert(offsetof(SYSTEM_POWER_POLICY, MinSleep) == 68, "MinSleep at byte 68");
static_assert(offsetof(SYSTEM_POWER_POLICY, MaxSleep) == 72, "MaxSleep at byte 72");

POWER_ACTION_POLICY Action(POWER_ACTION action, DWORD flags) {
  POWER_ACTION_POLICY p{};
  p.Action = action;
  p.Flags = flags;
  return p;
}

}  // namespace

SYSTEM_POWER_POLICY FactorySystemPowerPolicy() {
  SYSTEM_POWER_POLICY p{};
  // Every field not set below keeps the zero from value-initialisation.
  p.Revision = 1;
  // Balanced on mains: the power button shuts down, the sleep button and
  // the lid sleep, the machine sleeps after 30 idle minutes.
  p.PowerButton = Action(PowerActionShutdownOff, POWER_ACTION_UI_ALLOWED);
  p.SleepButton = Action(PowerActionSleep, POWER_ACTION_UI_ALLOWED);
  p.LidClose = Action(PowerActionSleep, POWER_ACTION_UI_ALLOWED);
  p.LidOpenWake = PowerSystemWorking;
  p.Idle = Action(PowerActionSleep, 0);
  p.IdleTimeout = 30 * 60;
  p.IdleSensitivity = 50;
  p.DynamicThrottle = PO_THROTTLE_ADAPTIVE;
  // A sleep may use S1 to S3, the states the firmware offers; hibernation
  // is an action of its own, outside the sleep range.
  p.MinSleep = PowerSystemSleeping1;
  // MaxSleep stops at S3; a MaxSleep of hibernate would let a plain sleep choose S4.
  p.MaxSleep = PowerSystemSleeping3;
  p.ReducedLatencySleep = PowerSystemSleeping1;
  p.WinLogonFlags = 1;  // lock on wake: a password is asked on waking
  p.DozeS4Timeout = 0;
  p.BroadcastCapacityResolution = 25;
  // Critical battery (5 %) hibernates; low battery (10 %) only warns.
  p.DischargePolicy[DISCHARGE_POLICY_CRITICAL].Enable = TRUE;
  p.DischargePolicy[DISCHARGE_POLICY_CRITICAL].BatteryLevel = 5;
  p.DischargePolicy[DISCHARGE_POLICY_CRITICAL].PowerPolicy = Action(PowerActionHibernate, 0);
  p.DischargePolicy[DISCHARGE_POLICY_CRITICAL].MinSystemState = PowerSystemHibernate;
  p.DischargePolicy[DISCHARGE_POLICY_LOW].Enable = TRUE;
  p.DischargePolicy[DISCHARGE_POLICY_LOW].BatteryLevel = 10;
  p.DischargePolicy[DISCHARGE_POLICY_LOW].PowerPolicy = Action(PowerActionNone, POWER_ACTION_UI_ALLOWED);
  p.DischargePolicy[DISCHARGE_POLICY_LOW].MinSystemState = PowerSystemWorking;
  p.VideoTimeout = 10 * 60;
  p.VideoDimDisplay = TRUE;
  p.SpindownTimeout = 20 * 60;
  p.OptimizeForPower = FALSE;
  p.FanThrottleTolerance = 100;
  p.ForcedThrottle = 100;
  p.MinThrottle = 5;
  p.OverThrottled = Action(PowerActionNone, 0);
  return p;
}

bool ResetSystemPowerPolicy() {
  kd::UniqueHkey key;
  // The key is created when absent, so a reset also works on a fresh machine. KEY_WOW64_64KEY
  // makes 32-bit and 64-bit builds write the same view.
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSessionPowerKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The whole value is replaced, so no field of an earlier policy survives.
  const SYSTEM_POWER_POLICY policy = FactorySystemPowerPolicy();
  return ::RegSetValueExW(key.get(), kSystemPowerPolicyValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&policy),
                          sizeof(policy)) == ERROR_SUCCESS;
}

bool ReadSystemSleepRange(SYSTEM_POWER_STATE* minSleep, SYSTEM_POWER_STATE* maxSleep) {
  kd::UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionPowerKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.put()) !=
      ERROR_SUCCESS) {
    return false;
  }
  SYSTEM_POWER_POLICY policy{};
  DWORD size = sizeof(policy);
  DWORD type = 0;
  // A value of the wrong type or length is refused, as is one too large for the buffer, since the
  // query then fails. The outputs are left untouched whenever false is returned.
  if (::RegQueryValueExW(key.get(), kSystemPowerPolicyValue, nullptr, &type, reinterpret_cast<BYTE*>(&policy),
                         &size) != ERROR_SUCCESS ||
      type != REG_BINARY || size != sizeof(policy)) {
    return false;
  }
  *minSleep = policy.MinSleep;
  *maxSleep = policy.MaxSleep;
  return true;
}

}  // namespace sim::power
