/*
 * Turns Fennick's one switch into a Command and prints the console help. Only argv[1] is looked
 * at, and any further arguments are ignored.
 */
#include "command_line.h"

#include <windows.h>

#include <cstdio>

namespace fennick {

Command ParseCommand(int argc, const wchar_t* const* argv) {
  // A null argv[1] is treated as a missing argument.
  if (argc < 2 || argv[1] == nullptr) return Command::kUsage;
  if (::lstrcmpiW(argv[1], L"-install") == 0) return Command::kInstall;
  if (::lstrcmpiW(argv[1], L"-uninstall") == 0) return Command::kUninstall;
  return Command::kNothing;
}

void PrintUsage() {
  std::printf("Description: To install Zenthra or Quovi gadget.\n");
  std::printf("Usage:       Fennick.exe -install\n\n");
  std::printf("Description: To uninstall Zenthra or Quovi gadget.\n");
  std::printf("Usage:\tFennick.exe -uninstall\n");
}

}  // namespace fennick
