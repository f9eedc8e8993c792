// mains and battery: the hardware side of the power source. The change
// reaches programs as Windows' power notifications (sim::SetPowerSource).
#include <windows.h>

#include <cwchar>

#include "commands.h"
#include "machine_profile.h"
#include "output.h"
#include "power_events.h"

namespace notebook {

int RunMains(const Arguments& arguments) {
  sim::PowerSource source = sim::ReadPowerSource();
  if (arguments.size() == 1 && arguments[0] == L"plug") {
    source.onMains = true;
  } else if (arguments.size() == 1 && arguments[0] == L"unplug") {
    if (!source.batteryPresent) {
      PrintError(L"without a battery the notebook would go off; insert one first (notebook battery <percent>)\n");
      return 1;
    }
    source.onMains = false;
  } else {
    PrintError(L"usage: notebook mains plug|unplug\n");
    return 2;
  }
  return sim::SetPowerSource(source) ? 0 : 1;
}

int RunBattery(const Arguments& arguments) {
  sim::PowerSource source = sim::ReadPowerSource();
  wchar_t* end = nullptr;
  const unsigned long percent = arguments.size() == 1 ? std::wcstoul(arguments[0].c_str(), &end, 10) : 0;
  if (arguments.size() == 1 && arguments[0] == L"remove") {
    if (!source.onMains) {
      PrintError(L"on battery power the notebook would go off; plug mains in first\n");
      return 1;
    }
    source.batteryPresent = false;
  } else if (arguments.size() == 1 && end && *end == L'\0' && end != arguments[0].c_str() && percent <= 100) {
    source.batteryPresent = true;
    source.batteryPercent = percent;
  } else {
    PrintError(L"usage: notebook battery <percent 0-100>|remove\n");
    return 2;
  }
  return sim::SetPowerSource(source) ? 0 : 1;
}

}  // namespace notebook
