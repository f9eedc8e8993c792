// Fennick.exe: installs or removes the suite's Windows Sidebar gadget for
// the machine. Prints only its usage and failure lines; the exit code is
// always 0.
#include <windows.h>

#include "command_line.h"
#include "install.h"
#include "uninstall.h"
#include "wow64_redirection.h"

int wmain(int argc, wchar_t** argv) {
  switch (fennick::ParseCommand(argc, argv)) {
    case fennick::Command::kUsage:
      fennick::PrintUsage();
      break;
    case fennick::Command::kInstall: {
      fennick::Wow64RedirectionOff redirection;
      fennick::Install();
      break;
    }
    case fennick::Command::kUninstall: {
      fennick::Wow64RedirectionOff redirection;
      fennick::Uninstall();
      break;
    }
    case fennick::Command::kNothing:
      break;
  }
  return 0;
}
