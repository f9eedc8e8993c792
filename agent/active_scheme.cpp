#include "active_scheme.h"

#include <powrprof.h>

#include "fatal_error.h"
#include "mode_table.h"

namespace agent {

std::optional<GUID> ReadActiveScheme() {
  GUID* active = nullptr;
  if (::PowerGetActiveScheme(nullptr, &active) != ERROR_SUCCESS || active == nullptr) return std::nullopt;
  const GUID scheme = *active;
  if (::LocalFree(active) != nullptr) kd::FatalError(L"MySetActivePowerScheme:LocalFree(pCurrentScheme)");
  return scheme;
}

int ActiveSuiteMode() {
  std::optional<GUID> active = ReadActiveScheme();
  return active ? kd::modes::ModeFromScheme(*active) : kd::modes::kModeNone;
}

}  // namespace agent
