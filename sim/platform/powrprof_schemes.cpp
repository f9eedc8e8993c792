// powrprof's scheme and value functions on the simulated machine. Wine
// answers most of them with ERROR_CALL_NOT_IMPLEMENTED; here they work on
// the schemes in the registry (sim/machine/power_store.h) and applying a
// scheme notifies registered windows (sim/machine/power_events.h).
#include <windows.h>
#include <powrprof.h>

#include "power_events.h"
#include "powrprof_call.h"

using sim::journal::Details;
using sim::powrprof::Arg;
using sim::powrprof::Report;
using sim::powrprof::SubgroupOrNone;
namespace power = sim::power;

namespace {

// A GUID handed to the caller, who frees it with LocalFree.
DWORD HandOut(const GUID& guid, GUID** out) {
  GUID* copy = static_cast<GUID*>(::LocalAlloc(LMEM_FIXED, sizeof(GUID)));
  if (copy == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  *copy = guid;
  *out = copy;
  return ERROR_SUCCESS;
}

DWORD ReadIndex(const wchar_t* function, const GUID* scheme, const GUID* subgroup, const GUID* setting,
                power::Source source, LPDWORD index) {
  DWORD rc = ERROR_INVALID_PARAMETER;
  DWORD value = 0;
  if (scheme && setting && index)
    rc = power::ReadValueIndex(*scheme, SubgroupOrNone(subgroup), *setting, source, &value);
  if (rc == ERROR_SUCCESS) *index = value;
  return Report(function,
                Details()
                    .Add(L"scheme", Arg(scheme))
                    .Add(L"subgroup", Arg(subgroup))
                    .Add(L"setting", Arg(setting))
                    .Add(L"index", rc == ERROR_SUCCESS ? static_cast<long long>(value) : -1),
                rc);
}

DWORD WriteIndex(const wchar_t* function, const GUID* scheme, const GUID* subgroup, const GUID* setting,
                 power::Source source, DWORD index) {
  DWORD rc = ERROR_INVALID_PARAMETER;
  if (scheme && setting) {
    power::StateLock lock;
    rc = power::WriteValueIndex(*scheme, SubgroupOrNone(subgroup), *setting, source, index);
  }
  return Report(function,
                Details()
                    .Add(L"scheme", Arg(scheme))
                    .Add(L"subgroup", Arg(subgroup))
                    .Add(L"setting", Arg(setting))
                    .Add(L"index", index),
                rc);
}

DWORD ReadDefault(const wchar_t* function, const GUID* personality, const GUID* subgroup, const GUID* setting,
                  power::Source source, LPDWORD index) {
  DWORD rc = ERROR_INVALID_PARAMETER;
  DWORD value = 0;
  if (personality && setting && index) {
    rc = power::ReadDefaultIndex(*personality, SubgroupOrNone(subgroup), *setting, source, &value);
  }
  if (rc == ERROR_SUCCESS) *index = value;
  return Report(function,
                Details()
                    .Add(L"personality", Arg(personality))
                    .Add(L"subgroup", Arg(subgroup))
                    .Add(L"setting", Arg(setting))
                    .Add(L"index", rc == ERROR_SUCCESS ? static_cast<long long>(value) : -1),
                rc);
}

DWORD WriteDefault(const wchar_t* function, const GUID* personality, const GUID* subgroup, const GUID* setting,
                   power::Source source, DWORD index) {
  DWORD rc = ERROR_INVALID_PARAMETER;
  if (personality && setting) {
    power::StateLock lock;
    rc = power::WriteDefaultIndex(*personality, SubgroupOrNone(subgroup), *setting, source, index);
  }
  return Report(function,
                Details()
                    .Add(L"personality", Arg(personality))
                    .Add(L"subgroup", Arg(subgroup))
                    .Add(L"setting", Arg(setting))
                    .Add(L"index", index),
                rc);
}

DWORD ReadText(const wchar_t* function, const GUID* scheme, const GUID* subgroup, const GUID* setting,
               power::TextField field, PUCHAR buffer, LPDWORD size) {
  DWORD rc = power::ReadText(scheme, subgroup, setting, field, buffer, size);
  return Report(function,
                Details().Add(L"scheme", Arg(scheme)).Add(L"subgroup", Arg(subgroup)).Add(L"setting", Arg(setting)),
                rc);
}

DWORD WriteText(const wchar_t* function, const GUID* scheme, const GUID* subgroup, const GUID* setting,
                power::TextField field, const UCHAR* buffer, DWORD size) {
  power::StateLock lock;
  DWORD rc = power::WriteText(scheme, subgroup, setting, field, buffer, size);
  std::wstring text;
  if (buffer) text.assign(reinterpret_cast<const wchar_t*>(buffer), size / sizeof(wchar_t));
  return Report(function,
                Details()
                    .Add(L"scheme", Arg(scheme))
                    .Add(L"subgroup", Arg(subgroup))
                    .Add(L"setting", Arg(setting))
                    .Add(L"text", text.c_str()),
                rc);
}

}  // namespace

extern "C" DWORD WINAPI Sim_PowerGetActiveScheme(HKEY, GUID** activePolicy) {
  sim::powrprof::EnsureFactoryState();
  DWORD rc = ERROR_INVALID_PARAMETER;
  GUID active{};
  if (activePolicy) {
    rc = power::ActiveScheme(&active);
    if (rc == ERROR_SUCCESS) rc = HandOut(active, activePolicy);
  }
  return Report(L"PowerGetActiveScheme", Details().Add(L"scheme", rc == ERROR_SUCCESS ? Arg(&active) : L"none"), rc);
}

extern "C" DWORD WINAPI Sim_PowerSetActiveScheme(HKEY, const GUID* scheme) {
  sim::powrprof::EnsureFactoryState();
  DWORD rc = ERROR_INVALID_PARAMETER;
  if (scheme) {
    power::StateLock lock;
    rc = power::StoreActiveScheme(*scheme);
    Report(L"PowerSetActiveScheme", Details().Add(L"scheme", Arg(scheme)), rc);
    // Applying the scheme, even the active one again, puts the values
    // written into it since into effect.
    if (rc == ERROR_SUCCESS) power::NotifyChanges(L"PowerSetActiveScheme");
    return rc;
  }
  return Report(L"PowerSetActiveScheme", Details().Add(L"scheme", Arg(scheme)), rc);
}

extern "C" DWORD WINAPI Sim_PowerDuplicateScheme(HKEY, const GUID* source, GUID** destination) {
  sim::powrprof::EnsureFactoryState();
  DWORD rc = ERROR_INVALID_PARAMETER;
  GUID target = GUID_NULL;
  if (source && destination) {
    if (*destination) target = **destination;
    power::StateLock lock;
    rc = power::DuplicateScheme(*source, &target);
    if (rc == ERROR_SUCCESS && *destination == nullptr) rc = HandOut(target, destination);
  }
  return Report(L"PowerDuplicateScheme", Details().Add(L"source", Arg(source)).Add(L"destination", Arg(&target)), rc);
}

extern "C" DWORD WINAPI Sim_PowerDeleteScheme(HKEY, const GUID* scheme) {
  sim::powrprof::EnsureFactoryState();
  DWORD rc = ERROR_INVALID_PARAMETER;
  if (scheme) {
    power::StateLock lock;
    rc = power::DeleteScheme(*scheme);
  }
  return Report(L"PowerDeleteScheme", Details().Add(L"scheme", Arg(scheme)), rc);
}

extern "C" DWORD WINAPI Sim_PowerEnumerate(HKEY, const GUID* scheme, const GUID* subgroup, POWER_DATA_ACCESSOR access,
                                           ULONG index, UCHAR* buffer, DWORD* size) {
  sim::powrprof::EnsureFactoryState();
  DWORD rc = ERROR_SUCCESS;
  std::vector<GUID> items;
  switch (access) {
    case ACCESS_SCHEME:
      items = power::Schemes();
      break;
    case ACCESS_SUBGROUP:
      // Every scheme has every defined subgroup; a scheme only stores what differs.
      if (scheme && !power::SchemeExists(*scheme))
        rc = ERROR_FILE_NOT_FOUND;
      else
        items = power::Subgroups();
      break;
    case ACCESS_INDIVIDUAL_SETTING:
      if ((scheme && !power::SchemeExists(*scheme)) || !power::SubgroupExists(SubgroupOrNone(subgroup))) {
        rc = ERROR_FILE_NOT_FOUND;
      } else {
        items = power::SettingsOf(SubgroupOrNone(subgroup));
      }
      break;
    default:
      rc = ERROR_INVALID_PARAMETER;
  }
  if (rc == ERROR_SUCCESS && size == nullptr) rc = ERROR_INVALID_PARAMETER;
  if (rc == ERROR_SUCCESS && index >= items.size()) rc = ERROR_NO_MORE_ITEMS;
  if (rc == ERROR_SUCCESS) {
    if (buffer == nullptr) {
      *size = sizeof(GUID);
    } else if (*size < sizeof(GUID)) {
      *size = sizeof(GUID);
      rc = ERROR_MORE_DATA;
    } else {
      ::memcpy(buffer, &items[index], sizeof(GUID));
      *size = sizeof(GUID);
    }
  }
  return Report(L"PowerEnumerate",
                Details()
                    .Add(L"scheme", Arg(scheme))
                    .Add(L"subgroup", Arg(subgroup))
                    .Add(L"access", access)
                    .Add(L"index", index)
                    .Add(L"item", rc == ERROR_SUCCESS && buffer ? Arg(&items[index]) : L"none"),
                rc);
}

extern "C" DWORD WINAPI Sim_PowerReadFriendlyName(HKEY, const GUID* scheme, const GUID* subgroup, const GUID* setting,
                                                  PUCHAR buffer, LPDWORD size) {
  sim::powrprof::EnsureFactoryState();
  return ReadText(L"PowerReadFriendlyName", scheme, subgroup, setting, power::TextField::kFriendlyName, buffer, size);
}

extern "C" DWORD WINAPI Sim_PowerWriteFriendlyName(HKEY, const GUID* scheme, const GUID* subgroup, const GUID* setting,
                                                   UCHAR* buffer, DWORD size) {
  sim::powrprof::EnsureFactoryState();
  return WriteText(L"PowerWriteFriendlyName", scheme, subgroup, setting, power::TextField::kFriendlyName, buffer, size);
}

extern "C" DWORD WINAPI Sim_PowerReadDescription(HKEY, const GUID* scheme, const GUID* subgroup, const GUID* setting,
                                                 PUCHAR buffer, LPDWORD size) {
  sim::powrprof::EnsureFactoryState();
  return ReadText(L"PowerReadDescription", scheme, subgroup, setting, power::TextField::kDescription, buffer, size);
}

extern "C" DWORD WINAPI Sim_PowerWriteDescription(HKEY, const GUID* scheme, const GUID* subgroup, const GUID* setting,
                                                  UCHAR* buffer, DWORD size) {
  sim::powrprof::EnsureFactoryState();
  return WriteText(L"PowerWriteDescription", scheme, subgroup, setting, power::TextField::kDescription, buffer, size);
}

extern "C" DWORD WINAPI Sim_PowerReadACValueIndex(HKEY, const GUID* scheme, const GUID* subgroup, const GUID* setting,
                                                  LPDWORD index) {
  sim::powrprof::EnsureFactoryState();
  return ReadIndex(L"PowerReadACValueIndex", scheme, subgroup, setting, power::Source::kAc, index);
}

extern "C" DWORD WINAPI Sim_PowerReadDCValueIndex(HKEY, const GUID* scheme, const GUID* subgroup, const GUID* setting,
                                                  LPDWORD index) {
  sim::powrprof::EnsureFactoryState();
  return ReadIndex(L"PowerReadDCValueIndex", scheme, subgroup, setting, power::Source::kDc, index);
}

extern "C" DWORD WINAPI Sim_PowerWriteACValueIndex(HKEY, const GUID* scheme, const GUID* subgroup, const GUID* setting,
                                                   DWORD index) {
  sim::powrprof::EnsureFactoryState();
  return WriteIndex(L"PowerWriteACValueIndex", scheme, subgroup, setting, power::Source::kAc, index);
}

extern "C" DWORD WINAPI Sim_PowerWriteDCValueIndex(HKEY, const GUID* scheme, const GUID* subgroup, const GUID* setting,
                                                   DWORD index) {
  sim::powrprof::EnsureFactoryState();
  return WriteIndex(L"PowerWriteDCValueIndex", scheme, subgroup, setting, power::Source::kDc, index);
}

extern "C" DWORD WINAPI Sim_PowerReadACDefaultIndex(HKEY, const GUID* personality, const GUID* subgroup,
                                                    const GUID* setting, LPDWORD index) {
  sim::powrprof::EnsureFactoryState();
  return ReadDefault(L"PowerReadACDefaultIndex", personality, subgroup, setting, power::Source::kAc, index);
}

extern "C" DWORD WINAPI Sim_PowerReadDCDefaultIndex(HKEY, const GUID* personality, const GUID* subgroup,
                                                    const GUID* setting, LPDWORD index) {
  sim::powrprof::EnsureFactoryState();
  return ReadDefault(L"PowerReadDCDefaultIndex", personality, subgroup, setting, power::Source::kDc, index);
}

extern "C" DWORD WINAPI Sim_PowerWriteACDefaultIndex(HKEY, const GUID* personality, const GUID* subgroup,
                                                     const GUID* setting, DWORD index) {
  sim::powrprof::EnsureFactoryState();
  return WriteDefault(L"PowerWriteACDefaultIndex", personality, subgroup, setting, power::Source::kAc, index);
}

extern "C" DWORD WINAPI Sim_PowerWriteDCDefaultIndex(HKEY, const GUID* personality, const GUID* subgroup,
                                                     const GUID* setting, DWORD index) {
  sim::powrprof::EnsureFactoryState();
  return WriteDefault(L"PowerWriteDCDefaultIndex", personality, subgroup, setting, power::Source::kDc, index);
}

// No group policy restricts anything on the notebook.
extern "C" DWORD WINAPI Sim_PowerSettingAccessCheck(POWER_DATA_ACCESSOR access, const GUID* guid) {
  sim::powrprof::EnsureFactoryState();
  return Report(L"PowerSettingAccessCheck", Details().Add(L"access", access).Add(L"guid", Arg(guid)), ERROR_SUCCESS);
}
