// Whether the KRVACPI driver is loaded follows the machine's profile: a
// notebook without the driver has no such device, so its service is
// stopped on a reset to such a profile and started again on a reset to one
// with the driver. Wine lets a driver's open succeed whatever the driver
// answers, so an unloaded driver is the honest way to an absent device.
#include <windows.h>

#include "firmware_values.h"
#include "journal.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace sim {
namespace {

constexpr wchar_t kDriverService[] = L"KRVACPI";
constexpr DWORD kStateTimeoutMs = 15000;

struct ServiceHandleTraits {
  static SC_HANDLE Invalid() noexcept { return nullptr; }
  static bool IsValid(SC_HANDLE h) noexcept { return h != nullptr; }
  static void Close(SC_HANDLE h) noexcept { ::CloseServiceHandle(h); }
};
using UniqueServiceHandle = kd::UniqueAny<SC_HANDLE, ServiceHandleTraits>;

DWORD CurrentState(SC_HANDLE service) {
  SERVICE_STATUS status{};
  return ::QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

bool WaitForState(SC_HANDLE service, DWORD wanted) {
  const ULONGLONG deadline = ::GetTickCount64() + kStateTimeoutMs;
  while (CurrentState(service) != wanted) {
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(20);
  }
  return true;
}

// A driver may still be on its way (the prefix's boot starts it); decide
// on the state it settles in.
DWORD SettledState(SC_HANDLE service) {
  const ULONGLONG deadline = ::GetTickCount64() + kStateTimeoutMs;
  DWORD state = CurrentState(service);
  while ((state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING) && ::GetTickCount64() < deadline) {
    ::Sleep(20);
    state = CurrentState(service);
  }
  return state;
}

void FollowProfile() {
  const bool wanted = ReadMachineDword(SIM_FW_SECTION, SIM_FW_DRIVER_PRESENT, 1) != 0;
  UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  UniqueServiceHandle service;
  if (manager) {
    service.reset(::OpenServiceW(manager.get(), kDriverService, SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS));
  }
  // Not installed in this prefix (tools/install-notebook installs it): nothing to follow.
  if (!service) return;
  const bool running = SettledState(service.get()) == SERVICE_RUNNING;
  if (wanted == running) return;
  bool ok = false;
  if (wanted) {
    ok = (::StartServiceW(service.get(), 0, nullptr) || ::GetLastError() == ERROR_SERVICE_ALREADY_RUNNING) &&
         WaitForState(service.get(), SERVICE_RUNNING);
  } else {
    SERVICE_STATUS status{};
    ok = ::ControlService(service.get(), SERVICE_CONTROL_STOP, &status) &&
         WaitForState(service.get(), SERVICE_STOPPED);
  }
  journal::Append(L"machine", L"driver",
                  journal::Details().Add(L"loaded", wanted ? 1LL : 0LL).Add(L"ok", ok ? 1LL : 0LL));
}

const bool kRegistered = RegisterResetHandler(&FollowProfile);

}  // namespace
}  // namespace sim
