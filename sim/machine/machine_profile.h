// The simulated notebook's description and state, shared by the platform
// seams, the notebook's substitutes, notebook.exe and the tests. It lives in
// the prefix's registry so every process sees one machine and it survives
// process restarts:
//
//   HKLM\SOFTWARE\VirtualNotebook\Machine           "Profile": name of the profile last reset to
//   HKLM\SOFTWARE\VirtualNotebook\Machine\<Section>  the values of one part of the machine
//
// The sections and values, with the meaning of each, are listed in
// sim/machine/README.md; the named profiles are in profiles.cpp.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sim {

inline constexpr wchar_t kNotebookKey[] = L"SOFTWARE\\VirtualNotebook";
inline constexpr wchar_t kMachineKey[] = L"SOFTWARE\\VirtualNotebook\\Machine";
inline constexpr wchar_t kDefaultProfile[] = L"default";

// Values of the machine. Absent values read as the fallback.
DWORD ReadMachineDword(const wchar_t* section, const wchar_t* name, DWORD fallback);
bool WriteMachineDword(const wchar_t* section, const wchar_t* name, DWORD value);
std::wstring ReadMachineString(const wchar_t* section, const wchar_t* name, const wchar_t* fallback);
bool WriteMachineString(const wchar_t* section, const wchar_t* name, const std::wstring& value);

// One value of a profile: a number (text == nullptr) or a text.
struct ProfileValue {
  const wchar_t* section;
  const wchar_t* name;
  DWORD number;
  const wchar_t* text;
};

struct Profile {
  const wchar_t* name;
  const wchar_t* description;
  // Values that differ from the default profile.
  std::vector<ProfileValue> overrides;
};

// The default profile's full set of values, then the named profiles.
const std::vector<ProfileValue>& DefaultProfileValues();
const std::vector<Profile>& Profiles();
const Profile* FindProfile(const wchar_t* name);

// Makes the machine a new one of the named profile: every machine value is
// replaced, the journal is cleared and the reset is journalled. False for
// an unknown profile (the machine is left as it was).
bool ResetMachine(const wchar_t* profileName);
std::wstring CurrentProfileName();

// Parts of the machine that are more than registry values (a loaded driver,
// say) follow a reset through a handler, run after the values are written.
// Meant for static registration; returns true to initialise a static.
using ResetHandler = void (*)();
bool RegisterResetHandler(ResetHandler handler);

// The power source, the part most components ask about.
struct PowerSource {
  bool onMains = true;
  bool batteryPresent = true;
  DWORD batteryPercent = 100;
};

PowerSource ReadPowerSource();
bool WritePowerSource(const PowerSource& source);

}  // namespace sim
