// Times the running agent's mode application, as the settings program asks
// for it (WM_COMMAND 2338, answered when done), against the firmware
// requests and the scheme activation the application makes, made directly.
// Prints the medians in milliseconds and their ratio.
#include <windows.h>

#include <powrprof.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "command_protocol.h"
#include "firmware_channel.h"
#include "hubrix.h"
#include "mode_table.h"
#include "object_names.h"

namespace {

constexpr int kRuns = 20;
// What the application must wait by design: one 100 ms look at the exit
// event before the lock, and 500 ms after a request from the settings
// program. Measured here, as the timers of this machine keep them.
constexpr DWORD kExitEventLookMs = 100;
constexpr DWORD kAfterRequestMs = 500;
// The processor limit a mode on mains sends on the default notebook.
constexpr int kLimitOnMains = 6;

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int ModeOfRun(int run) { return 1 + run % kd::modes::kModeCount; }

// The pass the agent makes on the default notebook, where every key is
// absent and so every device is switched on: a device the library knows
// and finds on is left alone; any other is switched on.
void DevicePass() {
  constexpr unsigned long kDeviceIds = 12;
  for (unsigned long id = 0; id < kDeviceIds; ++id) {
    int kind = 0;
    int on = 0;
    if (::GetCaps(id, &kind) && ::GetStatus(id, &on) && on) continue;
    ::SetStatus(id, 1, 1);
  }
}

}  // namespace

int wmain() {
  HWND agent = ::FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle);
  if (agent == nullptr) {
    std::fprintf(stderr, "mode_switch_bench: Cellwarden is not running\n");
    return 1;
  }
  agent::FirmwareChannel firmware;
  if (!firmware.Open()) {
    std::fprintf(stderr, "mode_switch_bench: the firmware device cannot be opened\n");
    return 1;
  }

  std::vector<double> waits;
  HANDLE never = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (int run = 0; run < kRuns / 2; ++run) {
    const double start = NowMs();
    ::WaitForSingleObject(never, kExitEventLookMs);
    ::Sleep(kAfterRequestMs);
    waits.push_back(NowMs() - start);
  }
  ::CloseHandle(never);
  const double mandated = Median(waits);

  std::vector<double> applications;
  for (int run = -2; run < kRuns; ++run) {  // two runs to warm up
    const WPARAM request = kd::protocol::ApplyModeParam(ModeOfRun(run + 2));
    const double start = NowMs();
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(agent, WM_COMMAND, request, 0, SMTO_NORMAL, 60000, &answer)) {
      std::fprintf(stderr, "mode_switch_bench: the agent did not answer\n");
      return 1;
    }
    if (run >= 0) applications.push_back(NowMs() - start - mandated);
  }

  // The requests made directly: the firmware's and the scheme activation,
  // timed apart from the device pass, which the agent makes on its own
  // thread beside them.
  std::vector<double> direct;
  std::vector<double> devices;
  for (int run = -2; run < kRuns; ++run) {
    const kd::modes::ModeInfo& mode = *kd::modes::FindMode(ModeOfRun(run + 2));
    double start = NowMs();
    int result = 0;
    firmware.Call(agent::kMethodSetMode, mode.firmwareCode, &result);
    firmware.Call(agent::kMethodProcessorLimit, kLimitOnMains, &result);
    ::PowerSetActiveScheme(nullptr, &mode.scheme);
    const double requests = NowMs() - start;
    start = NowMs();
    DevicePass();
    if (run >= 0) {
      direct.push_back(requests);
      devices.push_back(NowMs() - start);
    }
  }

  const double application = Median(applications);
  const double requests = Median(direct);
  const double pass = Median(devices);
  std::printf("waits_ms=%.1f application_ms=%.1f requests_ms=%.1f ratio=%.2f devices_ms=%.1f ratio_with_devices=%.2f\n",
              mandated, application, requests, requests > 0 ? application / requests : 0.0, pass,
              requests + pass > 0 ? application / (requests + pass) : 0.0);
  return 0;
}
