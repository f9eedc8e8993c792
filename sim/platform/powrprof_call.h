// What every powrprof seam does around its work: name its GUID arguments
// and journal the request with its result.
#pragma once

#include <windows.h>

#include <mutex>

#include "journal.h"
#include "power_events.h"
#include "power_store.h"
#include "unique_handle.h"

namespace sim::powrprof {

inline std::wstring Arg(const GUID* guid) { return guid ? power::KeyName(*guid) : std::wstring(L"null"); }

// Settings named without a subgroup belong to "no subgroup", as in Windows.
inline GUID SubgroupOrNone(const GUID* subgroup) {
  constexpr GUID kNoSubgroup = {0xFEA3413E, 0x7E05, 0x4911, {0x9A, 0x71, 0x70, 0x03, 0x31, 0xF1, 0xC2, 0x94}};
  return subgroup ? *subgroup : kNoSubgroup;
}

// A Windows installation always has its schemes: a prefix that has never
// been reset gets the factory state on its first power call.
inline void EnsureFactoryState() {
  static std::once_flag once;
  std::call_once(once, [] {
    kd::UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, power::kSchemesKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
      ResetPowerSchemes();
    }
  });
}

inline DWORD Report(const wchar_t* function, journal::Details details, DWORD rc) {
  journal::Append(L"powrprof", function, details.Add(L"rc", rc));
  return rc;
}

}  // namespace sim::powrprof
