#include "power_guids.h"

namespace kd::power {

bool ModeDetectionIndexOfScheme(const GUID& scheme, DWORD* index) {
  for (const ModeDetectionValue& v : kModeDetectionValues) {
    if (IsEqualGUID(v.scheme, scheme)) {
      *index = v.index;
      return true;
    }
  }
  return false;
}

}  // namespace kd::power
