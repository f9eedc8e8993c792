#include "windows_version.h"

#include <windows.h>

namespace kd {

bool IsWindows7() {
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  return ::GetVersionExW(&version) && version.dwMajorVersion == 6 && version.dwMinorVersion == 1;
}

}  // namespace kd
