#include "suspend_state.h"

#include <powrprof.h>

#include <vector>

#include "debug_log.h"
#include "object_names.h"
#include "power_guids.h"
#include "registry_values.h"
#include "scheme_value_memo.h"

namespace {

constexpr DWORD kSleepPolicyS1 = PowerSystemSleeping1;  // 2
constexpr DWORD kSleepPolicyS3 = PowerSystemSleeping3;  // 4
// Byte of the system power policy record holding the lowest sleep state.
constexpr size_t kLowestSleepStateOffset = 68;
constexpr DWORD kHybridSleepOn = 1;
constexpr DWORD kHybridSleepOff = 0;

bool ReadAdminPolicy(ADMINISTRATOR_POWER_POLICY* policy) {
  return ::CallNtPowerInformation(AdministratorPowerPolicy, nullptr, 0, policy, sizeof(*policy)) == 0;
}

LONG WriteAdminPolicy(ADMINISTRATOR_POWER_POLICY* policy) {
  return ::CallNtPowerInformation(AdministratorPowerPolicy, policy, sizeof(*policy), nullptr, 0);
}

const SchemeValueMemo kHybridSleep{&kd::power::kSubgroupSleep, &kd::power::kSettingDeririSleep,
                                   &kd::reg::kRestoreSleepAc, &kd::reg::kRestoreSleepDc};

}  // namespace

void CSuspendState::Log(const wchar_t* text, int number) {
  if (!m_debugRead) {
    m_debugOn = kd::ReadShowDMsg();
    m_debugRead = true;
  }
  if (!m_debugOn) return;
  wchar_t line[1024];
  kd::kSuspendStateLog.Format(line, 1024, text, number);
  ::OutputDebugStringW(line);
}

// The lowest sleep state in the registry's system power policy; its outcome
// is only logged.
void CSuspendState::WriteLowestSleepStateS1() {
  kd::UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kd::reg::kSessionPowerKey, 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS) {
    Log(L"SetSleepPolicyS1 - RegOpenKeyEx failed");
    return;
  }
  std::vector<BYTE> policy(kd::reg::kSystemPowerPolicySize);
  DWORD size = static_cast<DWORD>(policy.size());
  DWORD type = 0;
  if (::RegQueryValueExW(key.get(), kd::reg::kSystemPowerPolicy.name, nullptr, &type, policy.data(), &size) !=
          ERROR_SUCCESS ||
      type != REG_BINARY || size != kd::reg::kSystemPowerPolicySize) {
    // Nothing sound to write back: a record of another size or type is not
    // Windows' record, and is left alone.
    Log(L"SetSleepPolicyS1 - RegQueryValueEx failed");
    return;
  }
  policy[kLowestSleepStateOffset] = static_cast<BYTE>(kSleepPolicyS1);
  const LONG rc = ::RegSetValueExW(key.get(), kd::reg::kSystemPowerPolicy.name, 0, type, policy.data(), size);
  if (rc == ERROR_SUCCESS) {
    Log(L"SetSleepPolicyS1 - RegSetValueEx success");
  } else {
    Log(L"SetSleepPolicyS1 - RegSetValueEx failed", rc);
  }
}

kd::UniqueHandle OpenSleepPolicyEvent() {
  return kd::UniqueHandle(::CreateEventW(nullptr, TRUE, TRUE, kd::names::kSleepPolicyEvent));
}

bool CSuspendState::SuspendS1() {
  Log(L"SuspendS1 - in");
  bool result = false;
  if (::WaitForSingleObject(m_event, kEventWaitMs) == WAIT_OBJECT_0) {
    Log(L"SuspendS1 - after WaitForSingleObject...");
    ::ResetEvent(m_event);
    DisableHybridSleep();
    const wchar_t* message = nullptr;
    SYSTEM_POWER_CAPABILITIES capabilities{};
    if (!::GetPwrCapabilities(&capabilities) || !capabilities.SystemS1) {
      message = L"SuspendS1 - GetPwrCapabilities found not support S1 !!!";
    } else {
      Log(L"SuspendS1 - Prepare to call SetSleepPolicyS1");
      if (!SetSleepPolicyS1()) {
        message = L"SuspendS1 - SetSleepPolicyS1 failed !!!";
      } else {
        Log(L"SuspendS1 - Before SetSuspendState");
        if (::SetSuspendState(FALSE, TRUE, TRUE)) {
          message = L"SuspendS1 - after SetSuspendState";
          result = true;
        } else {
          Log(L"SuspendS1 - SetSuspendState failed !!!", static_cast<int>(::GetLastError()));
        }
      }
    }
    if (message) Log(message);
    ::SetEvent(m_event);
  }
  Log(L"SuspendS1 - out");
  return result;
}

bool CSuspendState::SetSleepPolicyS1() {
  WriteLowestSleepStateS1();
  ADMINISTRATOR_POWER_POLICY policy{};
  if (!ReadAdminPolicy(&policy)) {
    Log(L"SetSleepPolicyS1 - CallNtPowerInformation (get) failed !!!");
    return false;
  }
  policy.MinSleep = static_cast<SYSTEM_POWER_STATE>(kSleepPolicyS1);
  policy.MaxSleep = static_cast<SYSTEM_POWER_STATE>(kSleepPolicyS1);
  const LONG status = WriteAdminPolicy(&policy);
  if (status != 0) {
    Log(L"SetSleepPolicyS1 - CallNtPowerInformation (set) failed !!!", status);
    return false;
  }
  ADMINISTRATOR_POWER_POLICY confirm{};
  if (!ReadAdminPolicy(&confirm)) {
    Log(L"SetSleepPolicyS1 - CallNtPowerInformation (confirm) failed !!!");
    return false;
  }
  if (static_cast<DWORD>(confirm.MaxSleep) == kSleepPolicyS1) return true;
  Log(L"SetSleepPolicyS1 - already set S1 but after confirm not S1 !!!");
  return false;
}

bool CSuspendState::RestoreS3Policy() {
  ::ResetEvent(m_event);
  RestoreHybridSleep();
  bool result = false;
  ADMINISTRATOR_POWER_POLICY policy{};
  if (ReadAdminPolicy(&policy)) {
    policy.MinSleep = static_cast<SYSTEM_POWER_STATE>(kSleepPolicyS3);
    policy.MaxSleep = static_cast<SYSTEM_POWER_STATE>(kSleepPolicyS3);
    result = WriteAdminPolicy(&policy) == 0;
  }
  ::SetEvent(m_event);
  return result;
}

void CSuspendState::DisableHybridSleep() { SwitchWithMemo(kHybridSleep, kHybridSleepOn, kHybridSleepOff); }

void CSuspendState::RestoreHybridSleep() { RestoreFromMemo(kHybridSleep, kHybridSleepOn); }
