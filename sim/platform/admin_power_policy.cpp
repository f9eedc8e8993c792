#include "admin_power_policy.h"

#include "machine_profile.h"

namespace sim::seam {
namespace {

constexpr wchar_t kSection[] = L"AdminPowerPolicy";

}  // namespace

ADMINISTRATOR_POWER_POLICY ReadAdminPowerPolicy() {
  ADMINISTRATOR_POWER_POLICY p{};
  p.MinSleep = static_cast<SYSTEM_POWER_STATE>(ReadMachineDword(kSection, L"MinSleep", PowerSystemSleeping1));
  p.MaxSleep = static_cast<SYSTEM_POWER_STATE>(ReadMachineDword(kSection, L"MaxSleep", PowerSystemHibernate));
  p.MinVideoTimeout = ReadMachineDword(kSection, L"MinVideoTimeout", 0);
  p.MaxVideoTimeout = ReadMachineDword(kSection, L"MaxVideoTimeout", 0xFFFFFFFF);
  p.MinSpindownTimeout = ReadMachineDword(kSection, L"MinSpindownTimeout", 0);
  p.MaxSpindownTimeout = ReadMachineDword(kSection, L"MaxSpindownTimeout", 0xFFFFFFFF);
  return p;
}

bool WriteAdminPowerPolicy(const ADMINISTRATOR_POWER_POLICY& p) {
  return WriteMachineDword(kSection, L"MinSleep", p.MinSleep) && WriteMachineDword(kSection, L"MaxSleep", p.MaxSleep) &&
         WriteMachineDword(kSection, L"MinVideoTimeout", p.MinVideoTimeout) &&
         WriteMachineDword(kSection, L"MaxVideoTimeout", p.MaxVideoTimeout) &&
         WriteMachineDword(kSection, L"MinSpindownTimeout", p.MinSpindownTimeout) &&
         WriteMachineDword(kSection, L"MaxSpindownTimeout", p.MaxSpindownTimeout);
}

bool IsValidAdminPowerPolicy(const ADMINISTRATOR_POWER_POLICY& p) {
  auto isSleepState = [](SYSTEM_POWER_STATE s) { return s >= PowerSystemSleeping1 && s <= PowerSystemHibernate; };
  return isSleepState(p.MinSleep) && isSleepState(p.MaxSleep) && p.MinSleep <= p.MaxSleep &&
         p.MinVideoTimeout <= p.MaxVideoTimeout && p.MinSpindownTimeout <= p.MaxSpindownTimeout;
}

}  // namespace sim::seam
