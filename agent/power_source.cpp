#include "power_source.h"

#include <windows.h>

namespace agent {

bool OnMains() {
  SYSTEM_POWER_STATUS status{};
  return ::GetSystemPowerStatus(&status) && status.ACLineStatus == 1;
}

}  // namespace agent
