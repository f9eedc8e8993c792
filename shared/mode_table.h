// The four modes: INI sections, schemes, names and firmware codes.
#pragma once

#include <windows.h>

namespace kd::modes {

enum Mode : int {
  kModeNone = 0,
  kModeHighPerformance = 1,
  kModeEntertainment = 2,
  kModeQuietOffice = 3,
  kModeBatterySaving = 4,
};

inline constexpr int kModeCount = 4;

struct ModeInfo {
  int mode;
  const wchar_t* section;  // section of the configuration file
  GUID scheme;             // the suite's scheme for the mode
  GUID baseScheme;         // Windows scheme it is created from
  UINT schemeNameId;       // string id of its friendly name and description
  int firmwareCode;        // "SPGS" argument
  WORD noticeCode;         // plain on-screen notice code
};

bool IsSuiteMode(int mode);

// nullptr for anything but 1 to 4.
const ModeInfo* FindMode(int mode);
const wchar_t* SectionName(int mode);

// Mode of a suite scheme; kModeNone for any other scheme, the Boot scheme
// included.
int ModeFromScheme(const GUID& scheme);

// The Windows scheme remembered as a small number before a suite scheme was
// activated: 1 High performance, 2 Power saver, anything else Balanced.
GUID WindowsSchemeFromRemembered(int remembered);
// The number remembered for a Windows scheme; 0 for any other scheme.
int RememberedFromWindowsScheme(const GUID& scheme);

}  // namespace kd::modes
