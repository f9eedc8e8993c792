// The commands of notebook.exe. Each takes the arguments after its name and
// returns the process exit code.
#pragma once

#include <vector>
#include <string>

namespace notebook {

using Arguments = std::vector<std::wstring>;

struct Command {
  const wchar_t* name;
  const wchar_t* usage;
  const wchar_t* help;
  int (*run)(const Arguments& arguments);
};

// The table main() dispatches on; machine events join it as they come.
const std::vector<Command>& Commands();

int RunReset(const Arguments& arguments);
int RunProfiles(const Arguments& arguments);
int RunState(const Arguments& arguments);
int RunJournal(const Arguments& arguments);
int RunKey(const Arguments& arguments);
int RunHdmi(const Arguments& arguments);
int RunMains(const Arguments& arguments);
int RunBattery(const Arguments& arguments);
int RunSleep(const Arguments& arguments);
int RunRestart(const Arguments& arguments);
int RunShutdown(const Arguments& arguments);
int RunPowerLoss(const Arguments& arguments);
int RunDialog(const Arguments& arguments);
int RunScreenshot(const Arguments& arguments);
int RunUi(const Arguments& arguments);

}  // namespace notebook
