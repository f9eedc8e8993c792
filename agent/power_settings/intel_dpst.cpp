/*
 * Switches the display power-saving feature on or off by starting the switch program from the
 * program directory with an enable or disable argument, through a scheduled task.
 */
#include "intel_dpst.h"

#include <objbase.h>

#include <string>

#include "config_file.h"
#include "my_task_scheduler.h"

namespace agent {
namespace {

constexpr wchar_t kTaskName[] = L"Q5NIntlCtrl";
constexpr wchar_t kSwitchProgram[] = L"\\Glimwick.exe";
constexpr wchar_t kEnable[] = L"/EnableDPST";
constexpr wchar_t kDisable[] = L"/DisableDPST";

}  // namespace

int CPowerSettingIntelDPST::OnPowerSettingChanged(DWORD value) {
  Log(L"PowerSettingChanged", static_cast<int>(value));
  const std::wstring program = kd::config::ProgramDirectory() + kSwitchProgram;
  // RunTask balances this initialisation itself.
  if (FAILED(::CoInitialize(nullptr))) return 0;
  CMyTaskScheduler scheduler;
  // RunTask waits for the task to start and then deletes it, so 1 means only that the task was
  // registered, not that the switch took effect.
  return scheduler.RunTask(kTaskName, program.c_str(), value != 0 ? kEnable : kDisable, true) ? 1 : 0;
}

}  // namespace agent
