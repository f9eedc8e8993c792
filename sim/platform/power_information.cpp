// CallNtPowerInformation for the levels the suite uses, answering from the
// simulated notebook: Wine reports the host's battery (none) and
// STATUS_NOT_IMPLEMENTED for the administrator power policy. Levels the
// notebook does not model go on to Wine's NtPowerInformation.
#include <windows.h>
#include <winternl.h>
#include <powrprof.h>

#include "admin_power_policy.h"
#include "journal.h"
#include "machine_profile.h"
#include "power_capabilities.h"

namespace {

constexpr NTSTATUS kSuccess = 0;
constexpr NTSTATUS kAccessDenied = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS kBufferTooSmall = static_cast<NTSTATUS>(0xC0000023);
constexpr NTSTATUS kInvalidParameter = static_cast<NTSTATUS>(0xC000000D);

// The notebook's battery: 48 Wh, three hours from full (as GetSystemPowerStatus
// reports), charged in two.
constexpr DWORD kCapacityMwh = 48000;
constexpr DWORD kFullLifeSeconds = 3 * 60 * 60;
constexpr DWORD kDischargeMw = kCapacityMwh / 3;
constexpr DWORD kChargeMw = kCapacityMwh / 2;
constexpr DWORD kUnknownTime = static_cast<DWORD>(-1);

using NtPowerInformationFn = NTSTATUS(WINAPI*)(POWER_INFORMATION_LEVEL, PVOID, ULONG, PVOID, ULONG);

NTSTATUS WineNtPowerInformation(POWER_INFORMATION_LEVEL level, PVOID in, ULONG inSize, PVOID out, ULONG outSize) {
  auto fn = reinterpret_cast<NtPowerInformationFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtPowerInformation")));
  return fn ? fn(level, in, inSize, out, outSize) : static_cast<NTSTATUS>(0xC0000002);  // not implemented
}

bool CallerIsAdministrator() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &admins)) {
    return false;
  }
  BOOL member = FALSE;
  const BOOL ok = ::CheckTokenMembership(nullptr, admins, &member);
  ::FreeSid(admins);
  return ok && member;
}

SYSTEM_BATTERY_STATE ReadBatteryState() {
  const sim::PowerSource source = sim::ReadPowerSource();
  SYSTEM_BATTERY_STATE s{};
  s.AcOnLine = source.onMains;
  s.BatteryPresent = source.batteryPresent;
  s.EstimatedTime = kUnknownTime;
  if (source.batteryPresent) {
    s.Charging = source.onMains && source.batteryPercent < 100;
    s.Discharging = !source.onMains;
    s.MaxCapacity = kCapacityMwh;
    s.RemainingCapacity = kCapacityMwh / 100 * source.batteryPercent;
    // Windows gives the rate in mW, negative while discharging.
    if (s.Discharging) {
      s.Rate = static_cast<DWORD>(-static_cast<LONG>(kDischargeMw));
      s.EstimatedTime = kFullLifeSeconds / 100 * source.batteryPercent;
    } else if (s.Charging) {
      s.Rate = kChargeMw;
    }
    s.DefaultAlert1 = kCapacityMwh / 20;  // low: 5 %
    s.DefaultAlert2 = kCapacityMwh / 10;  // warning: 10 %
  }
  return s;
}

NTSTATUS CopyOut(const void* data, ULONG size, PVOID out, ULONG outSize) {
  if (out == nullptr) return kInvalidParameter;
  if (outSize < size) return kBufferTooSmall;
  ::memcpy(out, data, size);
  return kSuccess;
}

NTSTATUS AdministratorPolicy(PVOID in, ULONG inSize, PVOID out, ULONG outSize, sim::journal::Details* details) {
  if (in == nullptr && out == nullptr) return kInvalidParameter;
  if (in != nullptr) {
    if (inSize < sizeof(ADMINISTRATOR_POWER_POLICY)) return kBufferTooSmall;
    ADMINISTRATOR_POWER_POLICY policy;
    ::memcpy(&policy, in, sizeof(policy));
    details->Add(L"set", 1).Add(L"minSleep", policy.MinSleep).Add(L"maxSleep", policy.MaxSleep);
    if (!CallerIsAdministrator()) return kAccessDenied;
    if (!sim::seam::IsValidAdminPowerPolicy(policy)) return kInvalidParameter;
    if (!sim::seam::WriteAdminPowerPolicy(policy)) return kAccessDenied;
  }
  if (out == nullptr) return kSuccess;
  const ADMINISTRATOR_POWER_POLICY current = sim::seam::ReadAdminPowerPolicy();
  details->Add(L"currentMinSleep", current.MinSleep).Add(L"currentMaxSleep", current.MaxSleep);
  return CopyOut(&current, sizeof(current), out, outSize);
}

NTSTATUS Answer(POWER_INFORMATION_LEVEL level, PVOID in, ULONG inSize, PVOID out, ULONG outSize,
                sim::journal::Details* details) {
  switch (level) {
    case SystemBatteryState: {
      const SYSTEM_BATTERY_STATE battery = ReadBatteryState();
      details->Add(L"ac", battery.AcOnLine).Add(L"present", battery.BatteryPresent);
      return CopyOut(&battery, sizeof(battery), out, outSize);
    }
    case SystemPowerCapabilities: {
      const SYSTEM_POWER_CAPABILITIES capabilities = sim::seam::ReadPowerCapabilities();
      return CopyOut(&capabilities, sizeof(capabilities), out, outSize);
    }
    case AdministratorPowerPolicy: return AdministratorPolicy(in, inSize, out, outSize, details);
    default:
      details->Add(L"wine", 1);
      return WineNtPowerInformation(level, in, inSize, out, outSize);
  }
}

}  // namespace

extern "C" NTSTATUS WINAPI Sim_CallNtPowerInformation(POWER_INFORMATION_LEVEL level, PVOID in, ULONG inSize, PVOID out,
                                                      ULONG outSize) {
  sim::journal::Details details;
  details.Add(L"level", static_cast<long long>(level));
  // An injected failure of the power manager: every level answers it.
  NTSTATUS status = static_cast<NTSTATUS>(sim::ReadMachineDword(L"Power", L"InformationStatus", 0));
  if (status != kSuccess) {
    details.Add(L"injected", 1);
  } else {
    status = Answer(level, in, inSize, out, outSize, &details);
  }
  details.AddHex(L"status", static_cast<ULONG>(status));
  sim::journal::Append(L"power", L"CallNtPowerInformation", details);
  return status;
}
