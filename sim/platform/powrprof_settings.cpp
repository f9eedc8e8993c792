// powrprof's setting-definition functions on the simulated machine: the
// settings, their possible values, ranges and attributes that every scheme
// shares (sim/machine/power_store.h).
#include <windows.h>
#include <powrprof.h>

#include "powrprof_call.h"

using sim::journal::Details;
using sim::powrprof::Arg;
using sim::powrprof::Report;
using sim::powrprof::SubgroupOrNone;
namespace power = sim::power;

namespace {

Details Names(const GUID* subgroup, const GUID* setting) {
  return Details().Add(L"subgroup", Arg(subgroup)).Add(L"setting", Arg(setting));
}

DWORD ReadPossible(const wchar_t* function, const GUID* subgroup, const GUID* setting, ULONG index, const wchar_t* name,
                   PULONG type, PUCHAR buffer, LPDWORD size) {
  DWORD rc = ERROR_INVALID_PARAMETER;
  DWORD actualType = 0;
  if (setting) rc = power::ReadPossible(SubgroupOrNone(subgroup), *setting, index, name, &actualType, buffer, size);
  if (type && rc == ERROR_SUCCESS) *type = actualType;
  return Report(function, Names(subgroup, setting).Add(L"index", index), rc);
}

DWORD WritePossible(const wchar_t* function, const GUID* subgroup, const GUID* setting, ULONG index,
                    const wchar_t* name, ULONG type, const UCHAR* buffer, DWORD size) {
  DWORD rc = ERROR_INVALID_PARAMETER;
  if (setting) {
    power::StateLock lock;
    rc = power::WritePossible(SubgroupOrNone(subgroup), *setting, index, name, type, buffer, size);
  }
  return Report(function, Names(subgroup, setting).Add(L"index", index).Add(L"size", size), rc);
}

DWORD ReadRange(const wchar_t* function, const GUID* subgroup, const GUID* setting, const wchar_t* name,
                LPDWORD value) {
  DWORD rc = ERROR_INVALID_PARAMETER;
  DWORD v = 0;
  if (setting && value) rc = power::ReadRange(SubgroupOrNone(subgroup), *setting, name, &v);
  if (rc == ERROR_SUCCESS) *value = v;
  return Report(function, Names(subgroup, setting).Add(L"value", v), rc);
}

DWORD WriteRange(const wchar_t* function, const GUID* subgroup, const GUID* setting, const wchar_t* name, DWORD value) {
  DWORD rc = ERROR_INVALID_PARAMETER;
  if (setting) {
    power::StateLock lock;
    rc = power::WriteRange(SubgroupOrNone(subgroup), *setting, name, value);
  }
  return Report(function, Names(subgroup, setting).Add(L"value", value), rc);
}

}  // namespace

extern "C" DWORD WINAPI Sim_PowerCreateSetting(HKEY, const GUID* subgroup, const GUID* setting) {
  sim::powrprof::EnsureFactoryState();
  DWORD rc = ERROR_INVALID_PARAMETER;
  if (setting) {
    power::StateLock lock;
    rc = power::CreateSetting(SubgroupOrNone(subgroup), *setting);
  }
  return Report(L"PowerCreateSetting", Names(subgroup, setting), rc);
}

extern "C" DWORD WINAPI Sim_PowerRemovePowerSetting(const GUID* subgroup, const GUID* setting) {
  sim::powrprof::EnsureFactoryState();
  DWORD rc = ERROR_INVALID_PARAMETER;
  if (setting) {
    power::StateLock lock;
    rc = power::RemoveSetting(SubgroupOrNone(subgroup), *setting);
  }
  return Report(L"PowerRemovePowerSetting", Names(subgroup, setting), rc);
}

extern "C" DWORD WINAPI Sim_PowerCreatePossibleSetting(HKEY, const GUID* subgroup, const GUID* setting, ULONG index) {
  sim::powrprof::EnsureFactoryState();
  DWORD rc = ERROR_INVALID_PARAMETER;
  if (setting) {
    power::StateLock lock;
    rc = power::CreatePossibleSetting(SubgroupOrNone(subgroup), *setting, index);
  }
  return Report(L"PowerCreatePossibleSetting", Names(subgroup, setting).Add(L"index", index), rc);
}

extern "C" DWORD WINAPI Sim_PowerWritePossibleValue(HKEY, const GUID* subgroup, const GUID* setting, ULONG type,
                                                    ULONG index, UCHAR* buffer, DWORD size) {
  sim::powrprof::EnsureFactoryState();
  return WritePossible(L"PowerWritePossibleValue", subgroup, setting, index, L"Value", type, buffer, size);
}

extern "C" DWORD WINAPI Sim_PowerWritePossibleFriendlyName(HKEY, const GUID* subgroup, const GUID* setting, ULONG index,
                                                           UCHAR* buffer, DWORD size) {
  sim::powrprof::EnsureFactoryState();
  return WritePossible(L"PowerWritePossibleFriendlyName", subgroup, setting, index, L"FriendlyName", REG_SZ, buffer,
                       size);
}

extern "C" DWORD WINAPI Sim_PowerWritePossibleDescription(HKEY, const GUID* subgroup, const GUID* setting, ULONG index,
                                                          UCHAR* buffer, DWORD size) {
  sim::powrprof::EnsureFactoryState();
  return WritePossible(L"PowerWritePossibleDescription", subgroup, setting, index, L"Description", REG_SZ, buffer,
                       size);
}

extern "C" DWORD WINAPI Sim_PowerReadPossibleValue(HKEY, const GUID* subgroup, const GUID* setting, PULONG type,
                                                   ULONG index, PUCHAR buffer, LPDWORD size) {
  sim::powrprof::EnsureFactoryState();
  return ReadPossible(L"PowerReadPossibleValue", subgroup, setting, index, L"Value", type, buffer, size);
}

extern "C" DWORD WINAPI Sim_PowerReadPossibleFriendlyName(HKEY, const GUID* subgroup, const GUID* setting, ULONG index,
                                                          PUCHAR buffer, LPDWORD size) {
  sim::powrprof::EnsureFactoryState();
  return ReadPossible(L"PowerReadPossibleFriendlyName", subgroup, setting, index, L"FriendlyName", nullptr, buffer,
                      size);
}

extern "C" DWORD WINAPI Sim_PowerReadPossibleDescription(HKEY, const GUID* subgroup, const GUID* setting, ULONG index,
                                                         PUCHAR buffer, LPDWORD size) {
  sim::powrprof::EnsureFactoryState();
  return ReadPossible(L"PowerReadPossibleDescription", subgroup, setting, index, L"Description", nullptr, buffer, size);
}

extern "C" DWORD WINAPI Sim_PowerWriteSettingAttributes(const GUID* subgroup, const GUID* setting, DWORD attributes) {
  sim::powrprof::EnsureFactoryState();
  DWORD rc = ERROR_INVALID_PARAMETER;
  if (setting) {
    power::StateLock lock;
    rc = power::WriteAttributes(SubgroupOrNone(subgroup), *setting, attributes);
  }
  return Report(L"PowerWriteSettingAttributes", Names(subgroup, setting).Add(L"attributes", attributes), rc);
}

// Answers the attributes themselves, 0 for a setting it does not know.
extern "C" DWORD WINAPI Sim_PowerReadSettingAttributes(const GUID* subgroup, const GUID* setting) {
  sim::powrprof::EnsureFactoryState();
  DWORD attributes = 0;
  DWORD rc = setting ? power::ReadAttributes(SubgroupOrNone(subgroup), *setting, &attributes) : ERROR_INVALID_PARAMETER;
  if (rc != ERROR_SUCCESS) attributes = 0;
  Report(L"PowerReadSettingAttributes", Names(subgroup, setting).Add(L"attributes", attributes), rc);
  return attributes;
}

extern "C" DWORD WINAPI Sim_PowerReadValueMin(HKEY, const GUID* subgroup, const GUID* setting, LPDWORD value) {
  sim::powrprof::EnsureFactoryState();
  return ReadRange(L"PowerReadValueMin", subgroup, setting, L"ValueMin", value);
}

extern "C" DWORD WINAPI Sim_PowerReadValueMax(HKEY, const GUID* subgroup, const GUID* setting, LPDWORD value) {
  sim::powrprof::EnsureFactoryState();
  return ReadRange(L"PowerReadValueMax", subgroup, setting, L"ValueMax", value);
}

extern "C" DWORD WINAPI Sim_PowerReadValueIncrement(HKEY, const GUID* subgroup, const GUID* setting, LPDWORD value) {
  sim::powrprof::EnsureFactoryState();
  return ReadRange(L"PowerReadValueIncrement", subgroup, setting, L"ValueIncrement", value);
}

extern "C" DWORD WINAPI Sim_PowerWriteValueMin(HKEY, const GUID* subgroup, const GUID* setting, DWORD value) {
  sim::powrprof::EnsureFactoryState();
  return WriteRange(L"PowerWriteValueMin", subgroup, setting, L"ValueMin", value);
}

extern "C" DWORD WINAPI Sim_PowerWriteValueMax(HKEY, const GUID* subgroup, const GUID* setting, DWORD value) {
  sim::powrprof::EnsureFactoryState();
  return WriteRange(L"PowerWriteValueMax", subgroup, setting, L"ValueMax", value);
}

extern "C" DWORD WINAPI Sim_PowerWriteValueIncrement(HKEY, const GUID* subgroup, const GUID* setting, DWORD value) {
  sim::powrprof::EnsureFactoryState();
  return WriteRange(L"PowerWriteValueIncrement", subgroup, setting, L"ValueIncrement", value);
}

extern "C" DWORD WINAPI Sim_PowerReadValueUnitsSpecifier(HKEY, const GUID* subgroup, const GUID* setting, UCHAR* buffer,
                                                         LPDWORD size) {
  sim::powrprof::EnsureFactoryState();
  DWORD rc = setting ? power::ReadUnits(SubgroupOrNone(subgroup), *setting, buffer, size) : ERROR_INVALID_PARAMETER;
  return Report(L"PowerReadValueUnitsSpecifier", Names(subgroup, setting), rc);
}

extern "C" DWORD WINAPI Sim_PowerWriteValueUnitsSpecifier(HKEY, const GUID* subgroup, const GUID* setting,
                                                          UCHAR* buffer, DWORD size) {
  sim::powrprof::EnsureFactoryState();
  DWORD rc = ERROR_INVALID_PARAMETER;
  if (setting) {
    power::StateLock lock;
    rc = power::WriteUnits(SubgroupOrNone(subgroup), *setting, buffer, size);
  }
  return Report(L"PowerWriteValueUnitsSpecifier", Names(subgroup, setting), rc);
}
