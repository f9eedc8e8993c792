#include "resume_preparation.h"

#include <windows.h>

#include "power_guids.h"
#include "registry_values.h"
#include "scheme_value_memo.h"

namespace agent {
namespace {

constexpr DWORD kPasswordRequired = 1;
constexpr DWORD kPasswordNotRequired = 0;

const SchemeValueMemo kPasswordOnWakeup{&kd::power::kSubgroupNone, &kd::power::kSettingRequirePassword,
                                        &kd::reg::kPasswordOnWakeupAcDisabled,
                                        &kd::reg::kPasswordOnWakeupDcDisabled};

}  // namespace

void PrepareNextResume() {
  SwitchOffPasswordOnWakeup();
  RequestResumeNotice();
}

void SwitchOffPasswordOnWakeup() { SwitchWithMemo(kPasswordOnWakeup, kPasswordRequired, kPasswordNotRequired); }

void RequestResumeNotice() { kd::reg::WriteDword(kd::reg::kInformBiosWhenResumed, 1); }

void RestorePasswordOnWakeup() { RestoreFromMemo(kPasswordOnWakeup, kPasswordRequired); }

}  // namespace agent
