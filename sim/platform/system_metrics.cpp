// GetSystemMetrics: the screen's size is the simulated panel's current mode
// (Wine's null driver always answers 1024 x 768); every other metric is
// Wine's own, fetched from user32 itself.
#include <windows.h>

#include "display_modes.h"
#include "journal.h"

namespace {

using GetSystemMetricsFn = int(WINAPI*)(int);

int RealGetSystemMetrics(int index) {
  static const GetSystemMetricsFn real = reinterpret_cast<GetSystemMetricsFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetSystemMetrics")));
  return real ? real(index) : 0;
}

}  // namespace

extern "C" int WINAPI Sim_GetSystemMetrics(int index) {
  // One panel: the virtual screen is the screen.
  if (index != SM_CXSCREEN && index != SM_CYSCREEN && index != SM_CXVIRTUALSCREEN && index != SM_CYVIRTUALSCREEN) {
    return RealGetSystemMetrics(index);
  }
  const sim::DisplayMode mode = sim::ReadCurrentDisplayMode();
  const bool width = index == SM_CXSCREEN || index == SM_CXVIRTUALSCREEN;
  const int value = static_cast<int>(width ? mode.width : mode.height);
  sim::journal::Append(L"display", L"GetSystemMetrics",
                       sim::journal::Details().Add(L"index", index).Add(L"result", value));
  return value;
}
