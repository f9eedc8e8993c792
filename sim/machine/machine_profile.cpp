#include "machine_profile.h"

#include "debug_journal.h"
#include "journal.h"
#include "life_cycle.h"
#include "power_events.h"
#include "unique_handle.h"

namespace sim {
namespace {

std::wstring SectionKey(const wchar_t* section) { return std::wstring(kMachineKey) + L"\\" + section; }

kd::UniqueHkey OpenSection(const wchar_t* section, REGSAM access, bool create) {
  // One machine for 32-bit processes too (the 32-bit Task Scheduler server).
  access |= KEY_WOW64_64KEY;
  kd::UniqueHkey key;
  LONG rc = create ? ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, SectionKey(section).c_str(), 0, nullptr,
                                       REG_OPTION_NON_VOLATILE, access, nullptr, key.put(), nullptr)
                   : ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, SectionKey(section).c_str(), 0, access, key.put());
  return rc == ERROR_SUCCESS ? std::move(key) : kd::UniqueHkey();
}

std::vector<ResetHandler>& ResetHandlers() {
  static std::vector<ResetHandler> handlers;
  return handlers;
}

bool WriteValue(const ProfileValue& v) {
  return v.text ? WriteMachineString(v.section, v.name, v.text) : WriteMachineDword(v.section, v.name, v.number);
}

}  // namespace

DWORD ReadMachineDword(const wchar_t* section, const wchar_t* name, DWORD fallback) {
  kd::UniqueHkey key = OpenSection(section, KEY_QUERY_VALUE, false);
  DWORD data = 0;
  DWORD size = sizeof(data);
  DWORD type = 0;
  if (key && ::RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) ==
                 ERROR_SUCCESS &&
      type == REG_DWORD) {
    return data;
  }
  return fallback;
}

bool WriteMachineDword(const wchar_t* section, const wchar_t* name, DWORD value) {
  kd::UniqueHkey key = OpenSection(section, KEY_SET_VALUE, true);
  return key && ::RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof(value)) == ERROR_SUCCESS;
}

std::wstring ReadMachineString(const wchar_t* section, const wchar_t* name, const wchar_t* fallback) {
  kd::UniqueHkey key = OpenSection(section, KEY_QUERY_VALUE, false);
  wchar_t data[1024];
  DWORD size = sizeof(data) - sizeof(wchar_t);
  DWORD type = 0;
  if (key && ::RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
                 ERROR_SUCCESS &&
      type == REG_SZ) {
    data[size / sizeof(wchar_t)] = L'\0';
    return data;
  }
  return fallback ? fallback : L"";
}

bool WriteMachineString(const wchar_t* section, const wchar_t* name, const std::wstring& value) {
  kd::UniqueHkey key = OpenSection(section, KEY_SET_VALUE, true);
  return key && ::RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

const Profile* FindProfile(const wchar_t* name) {
  if (name == nullptr) return nullptr;
  for (const Profile& p : Profiles()) {
    if (::lstrcmpiW(p.name, name) == 0) return &p;
  }
  return nullptr;
}

// Longer than any restart takes: a session end bounds each program's
// answer to 20 s.
constexpr DWORD kShutdownEndMs = 120000;

bool ResetMachine(const wchar_t* profileName) {
  const Profile* profile = FindProfile(profileName);
  if (profile == nullptr) return false;
  // A restart the old machine is going through ends on the old machine:
  // otherwise it would end the new machine's programs and boot it.
  WaitForShutdownToEnd(kShutdownEndMs);
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kMachineKey);
  bool ok = true;
  for (const ProfileValue& v : DefaultProfileValues()) ok = WriteValue(v) && ok;
  for (const ProfileValue& v : profile->overrides) ok = WriteValue(v) && ok;
  ResetPowerSchemes();
  kd::UniqueHkey root;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMachineKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        root.put(), nullptr) == ERROR_SUCCESS) {
    ::RegSetValueExW(root.get(), L"Profile", 0, REG_SZ, reinterpret_cast<const BYTE*>(profile->name),
                     static_cast<DWORD>((::lstrlenW(profile->name) + 1) * sizeof(wchar_t)));
  }
  journal::Clear();
  debug_journal::Clear();
  journal::Append(L"machine", L"reset", journal::Details().Add(L"profile", profile->name).Add(L"ok", ok ? 1 : 0));
  for (ResetHandler handler : ResetHandlers()) handler();
  return ok;
}

bool RegisterResetHandler(ResetHandler handler) {
  if (handler) ResetHandlers().push_back(handler);
  return true;
}

std::wstring CurrentProfileName() {
  kd::UniqueHkey root;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMachineKey, 0, KEY_QUERY_VALUE, root.put()) != ERROR_SUCCESS) return L"";
  wchar_t name[128];
  DWORD size = sizeof(name) - sizeof(wchar_t);
  DWORD type = 0;
  if (::RegQueryValueExW(root.get(), L"Profile", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return L"";
  }
  name[size / sizeof(wchar_t)] = L'\0';
  return name;
}

PowerSource ReadPowerSource() {
  PowerSource source;
  source.onMains = ReadMachineDword(L"Power", L"AcLineStatus", 1) != 0;
  source.batteryPresent = ReadMachineDword(L"Power", L"BatteryPresent", 1) != 0;
  DWORD percent = ReadMachineDword(L"Power", L"BatteryPercent", 100);
  source.batteryPercent = percent > 100 ? 100 : percent;
  return source;
}

bool WritePowerSource(const PowerSource& source) {
  return WriteMachineDword(L"Power", L"AcLineStatus", source.onMains ? 1 : 0) &&
         WriteMachineDword(L"Power", L"BatteryPresent", source.batteryPresent ? 1 : 0) &&
         WriteMachineDword(L"Power", L"BatteryPercent", source.batteryPercent);
}

}  // namespace sim
