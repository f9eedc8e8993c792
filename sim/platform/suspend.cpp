// SetSuspendState: the notebook sleeps and wakes at once. Wine's version
// does nothing; here the machine records the sleep state it entered, the
// programs get the suspend and resume broadcasts, and the rest of the
// machine (the firmware's pending steps) hears of the sleep and the resume.
// The state is the deepest the firmware offers within the sleep range the
// system power policy and the administrator policy allow; the journal line
// carries each range (as SYSTEM_POWER_STATE numbers: 2 S1, 4 S3, 5 S4),
// the firmware's states and the state entered.
#include <windows.h>
#include <powrprof.h>

#include <string>

#include "admin_power_policy.h"
#include "apm_broadcast.h"
#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "power_capabilities.h"
#include "system_power_policy.h"
#include "token_privileges.h"

namespace {

constexpr wchar_t kStateSection[] = L"PowerActions";

struct SleepRange {
  SYSTEM_POWER_STATE min = PowerSystemSleeping1;
  SYSTEM_POWER_STATE max = PowerSystemHibernate;
};

std::wstring RangeText(const SleepRange& range) {
  return std::to_wstring(range.min) + L"-" + std::to_wstring(range.max);
}

// The sleep states a sleep may use: the system power policy's range within
// the administrator's bounds (an absent system policy leaves the
// administrator's). The journal says where each bound came from.
SleepRange AllowedRange(sim::journal::Details* details) {
  const ADMINISTRATOR_POWER_POLICY admin = sim::seam::ReadAdminPowerPolicy();
  SleepRange range{admin.MinSleep, admin.MaxSleep};
  details->Add(L"admin", RangeText(range));
  SleepRange system;
  if (sim::power::ReadSystemSleepRange(&system.min, &system.max)) {
    details->Add(L"system", RangeText(system));
    if (system.min > range.min) range.min = system.min;
    if (system.max < range.max) range.max = system.max;
  } else {
    details->Add(L"system", L"absent");
  }
  details->Add(L"allowed", RangeText(range));
  return range;
}

// The deepest sleep state the firmware offers within the allowed range;
// PowerSystemUnspecified when there is none.
SYSTEM_POWER_STATE ChooseSleepState(const SYSTEM_POWER_CAPABILITIES& caps, const SleepRange& range,
                                    sim::journal::Details* details) {
  const struct {
    SYSTEM_POWER_STATE state;
    bool supported;
    const wchar_t* name;
  } deepestFirst[] = {{PowerSystemSleeping3, caps.SystemS3 != 0, L"S3"},
                      {PowerSystemSleeping2, caps.SystemS2 != 0, L"S2"},
                      {PowerSystemSleeping1, caps.SystemS1 != 0, L"S1"}};
  std::wstring firmware;
  for (const auto& c : deepestFirst) {
    if (c.supported) firmware += firmware.empty() ? c.name : std::wstring(L"+") + c.name;
  }
  details->Add(L"firmware", firmware.empty() ? std::wstring(L"none") : firmware);
  for (const auto& c : deepestFirst) {
    if (c.supported && c.state >= range.min && c.state <= range.max) return c.state;
  }
  return PowerSystemUnspecified;
}

sim::LifeEvent LifeEventFor(SYSTEM_POWER_STATE state) {
  switch (state) {
    case PowerSystemSleeping1: return sim::LifeEvent::kSleepS1;
    case PowerSystemHibernate: return sim::LifeEvent::kHibernate;
    default: return sim::LifeEvent::kSleepS3;
  }
}

BOOLEAN Refuse(sim::journal::Details& details, const wchar_t* why, DWORD error) {
  sim::journal::Append(L"power", L"SetSuspendState", details.Add(L"result", why));
  ::SetLastError(error);
  return FALSE;
}

}  // namespace

extern "C" BOOLEAN WINAPI Sim_SetSuspendState(BOOLEAN hibernate, BOOLEAN force, BOOLEAN disableWakeEvent) {
  sim::journal::Details details;
  details.Add(L"hibernate", hibernate ? 1 : 0)
      .Add(L"force", force ? 1 : 0)
      .Add(L"disableWake", disableWakeEvent ? 1 : 0);
  // The power manager wants the privilege in the token; it need not be
  // enabled (programs sleep the machine without adjusting their token).
  if (!sim::seam::CallerHasPrivilege(SE_SHUTDOWN_NAME, sim::seam::PrivilegeNeed::kHeld)) {
    return Refuse(details, L"privilege", ERROR_PRIVILEGE_NOT_HELD);
  }
  const SYSTEM_POWER_CAPABILITIES caps = sim::seam::ReadPowerCapabilities();
  SYSTEM_POWER_STATE state = PowerSystemUnspecified;
  if (hibernate) {
    details.Add(L"firmware", caps.SystemS4 && caps.HiberFilePresent ? L"S4" : L"none");
    if (caps.SystemS4 && caps.HiberFilePresent) state = PowerSystemHibernate;
  } else {
    state = ChooseSleepState(caps, AllowedRange(&details), &details);
  }
  if (state == PowerSystemUnspecified) return Refuse(details, L"unsupported", ERROR_NOT_SUPPORTED);

  const sim::LifeEvent sleep = LifeEventFor(state);
  details.Add(L"state", sim::LifeEventName(sleep));
  sim::journal::Append(L"power", L"SetSuspendState", details);

  sim::seam::BroadcastApmEvent(PBT_APMSUSPEND);
  sim::WriteMachineString(kStateSection, L"LastSleepState", sim::LifeEventName(sleep));
  sim::WriteMachineDword(kStateSection, L"Sleeps", sim::ReadMachineDword(kStateSection, L"Sleeps", 0) + 1);
  sim::OnLifeEvent(sleep);

  sim::OnLifeEvent(sim::LifeEvent::kResume);
  sim::seam::BroadcastApmEvent(PBT_APMRESUMEAUTOMATIC);
  sim::seam::BroadcastApmEvent(PBT_APMRESUMESUSPEND);
  sim::journal::Append(L"power", L"resumed", sim::journal::Details().Add(L"from", sim::LifeEventName(sleep)));
  return TRUE;
}
