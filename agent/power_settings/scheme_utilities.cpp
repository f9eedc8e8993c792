/*
 * Writes one setting's value into every scheme, and copies a scheme's readable values into the
 * Boot scheme. Both rely on index enumeration that stops at the first failing index.
 */
#include "scheme_utilities.h"

#include <powrprof.h>

#include "power_guids.h"

namespace agent {
namespace {

// The item at index of an enumeration; false past its end or on failure.
bool Enumerate(const GUID* scheme, const GUID* subgroup, POWER_DATA_ACCESSOR access, ULONG index, GUID* item) {
  // The size is reset on each call because PowerEnumerate overwrites it with the size it returned.
  DWORD size = sizeof(*item);
  return ::PowerEnumerate(nullptr, scheme, subgroup, access, index, reinterpret_cast<UCHAR*>(item), &size) ==
         ERROR_SUCCESS;
}

}  // namespace

void WriteSwitchableGraphicsIntoEveryScheme(PowerSource source, DWORD value) {
  using namespace kd::power;
  GUID scheme;
  for (ULONG i = 0; Enumerate(nullptr, nullptr, ACCESS_SCHEME, i, &scheme); ++i) {
    // Only one side is written, and the other power source's value stays as it was in each scheme.
    if (source == PowerSource::kAc) {
      ::PowerWriteACValueIndex(nullptr, &scheme, &kSubgroupSwitchableGraphics, &kSettingSwitchableGraphics, value);
    } else {
      ::PowerWriteDCValueIndex(nullptr, &scheme, &kSubgroupSwitchableGraphics, &kSettingSwitchableGraphics, value);
    }
  }
}

void CopySchemeIntoBootScheme(const GUID& source) {
  const GUID& boot = kd::power::kSchemeBoot;
  GUID subgroup;
  // Subgroups are walked first, then every setting inside each one. An index that fails ends only
  // that level.
  for (ULONG s = 0; Enumerate(&source, nullptr, ACCESS_SUBGROUP, s, &subgroup); ++s) {
    GUID setting;
    for (ULONG i = 0; Enumerate(&source, &subgroup, ACCESS_INDIVIDUAL_SETTING, i, &setting); ++i) {
      DWORD value = 0;
      // A failed read skips that side's write, so the Boot scheme keeps its own value there.
      if (::PowerReadACValueIndex(nullptr, &source, &subgroup, &setting, &value) == ERROR_SUCCESS) {
        ::PowerWriteACValueIndex(nullptr, &boot, &subgroup, &setting, value);
      }
      if (::PowerReadDCValueIndex(nullptr, &source, &subgroup, &setting, &value) == ERROR_SUCCESS) {
        ::PowerWriteDCValueIndex(nullptr, &boot, &subgroup, &setting, value);
      }
    }
  }
}

}  // namespace agent
