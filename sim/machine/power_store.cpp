#include "power_store.h"

#include <cwchar>

#include "machine_profile.h"
#include "system_registry.h"
#include "unique_handle.h"

namespace sim::power {
namespace {

constexpr wchar_t kStateMutex[] = L"VirtualNotebookPowerState";
constexpr wchar_t kPersonalityValue[] = L"Personality";
constexpr wchar_t kPossibleValues[] = L"PossibleValues";
constexpr wchar_t kDefaults[] = L"DefaultPowerSchemeValues";
constexpr wchar_t kManagerSection[] = L"PowerManager";
constexpr wchar_t kRunningValue[] = L"RunningScheme";
// Settings given without a subgroup belong to "no subgroup", as in powrprof.
constexpr GUID kNoSubgroup = {0xFEA3413E, 0x7E05, 0x4911, {0x9A, 0x71, 0x70, 0x03, 0x31, 0xF1, 0xC2, 0x94}};

const wchar_t* IndexValueName(Source source) { return source == Source::kAc ? L"ACSettingIndex" : L"DCSettingIndex"; }
const wchar_t* FieldName(TextField field) {
  return field == TextField::kFriendlyName ? L"FriendlyName" : L"Description";
}

std::wstring SchemePath(const GUID& scheme) { return std::wstring(kSchemesKey) + L"\\" + KeyName(scheme); }
std::wstring SubgroupPath(const GUID& subgroup) { return std::wstring(kSettingsKey) + L"\\" + KeyName(subgroup); }
std::wstring SettingPath(const GUID& subgroup, const GUID& setting) {
  return SubgroupPath(subgroup) + L"\\" + KeyName(setting);
}
std::wstring PossiblePath(const GUID& subgroup, const GUID& setting, ULONG index) {
  return SettingPath(subgroup, setting) + L"\\" + kPossibleValues + L"\\" + std::to_wstring(index);
}

kd::UniqueHkey Open(const std::wstring& path, REGSAM access) {
  kd::UniqueHkey key;
  if (system_registry::OpenKey(HKEY_LOCAL_MACHINE, path.c_str(), access, key.put()) != ERROR_SUCCESS) return {};
  return key;
}

kd::UniqueHkey Create(const std::wstring& path, REGSAM access, DWORD* disposition = nullptr) {
  kd::UniqueHkey key;
  if (system_registry::CreateKey(HKEY_LOCAL_MACHINE, path.c_str(), access, key.put(), disposition) != ERROR_SUCCESS) {
    return {};
  }
  return key;
}

bool KeyExists(const std::wstring& path) { return Open(path, KEY_QUERY_VALUE).valid(); }

bool ReadDword(const std::wstring& path, const wchar_t* name, DWORD* value) {
  kd::UniqueHkey key = Open(path, KEY_QUERY_VALUE);
  DWORD type = 0;
  DWORD size = sizeof(*value);
  return key &&
         ::RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
         type == REG_DWORD;
}

DWORD WriteDword(const std::wstring& path, const wchar_t* name, DWORD value) {
  kd::UniqueHkey key = Create(path, KEY_SET_VALUE);
  if (!key) return ERROR_ACCESS_DENIED;
  return static_cast<DWORD>(
      ::RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)));
}

std::wstring ReadString(const std::wstring& path, const wchar_t* name) {
  kd::UniqueHkey key = Open(path, KEY_QUERY_VALUE);
  wchar_t text[512] = L"";
  DWORD size = sizeof(text) - sizeof(wchar_t);
  DWORD type = 0;
  if (!key ||
      ::RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return L"";
  }
  text[size / sizeof(wchar_t)] = L'\0';
  return text;
}

DWORD WriteString(const std::wstring& path, const wchar_t* name, const std::wstring& text) {
  kd::UniqueHkey key = Open(path, KEY_SET_VALUE);
  if (!key) return ERROR_FILE_NOT_FOUND;
  return static_cast<DWORD>(::RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))));
}

std::vector<GUID> SubkeyGuids(const std::wstring& path) {
  std::vector<GUID> out;
  kd::UniqueHkey key = Open(path, KEY_ENUMERATE_SUB_KEYS);
  if (!key) return out;
  for (DWORD i = 0;; ++i) {
    wchar_t name[64];
    DWORD chars = 64;
    if (::RegEnumKeyExW(key.get(), i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    GUID guid;
    if (ParseGuid(name, &guid)) out.push_back(guid);
  }
  return out;
}

// Copies a registry string (bytes) out with powrprof's buffer rules: a null
// buffer asks for the size, a short one gets ERROR_MORE_DATA.
DWORD CopyOut(const std::wstring& text, BYTE* buffer, DWORD* size) {
  if (size == nullptr) return ERROR_INVALID_PARAMETER;
  const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  if (buffer == nullptr) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  ::memcpy(buffer, text.c_str(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

std::wstring KeyName(const GUID& g) {
  wchar_t text[40];
  ::swprintf(text, 40, L"%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", static_cast<unsigned long>(g.Data1),
             g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
             g.Data4[7]);
  return text;
}

bool ParseGuid(const std::wstring& input, GUID* guid) {
  std::wstring text = input;
  if (text.size() == 38 && text.front() == L'{' && text.back() == L'}') text = text.substr(1, 36);
  if (text.size() != 36 || text[8] != L'-' || text[13] != L'-' || text[18] != L'-' || text[23] != L'-') return false;
  unsigned long d1 = 0;
  unsigned int d2 = 0, d3 = 0, b[8] = {};
  int fields = ::swscanf(text.c_str(), L"%8lx-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &d1, &d2, &d3, &b[0], &b[1], &b[2],
                         &b[3], &b[4], &b[5], &b[6], &b[7]);
  if (fields != 11) return false;
  for (wchar_t c : text) {
    if (c != L'-' && !iswxdigit(c)) return false;
  }
  guid->Data1 = d1;
  guid->Data2 = static_cast<WORD>(d2);
  guid->Data3 = static_cast<WORD>(d3);
  for (int i = 0; i < 8; ++i) guid->Data4[i] = static_cast<BYTE>(b[i]);
  return true;
}

StateLock::StateLock() : m_mutex(::CreateMutexW(nullptr, FALSE, kStateMutex)) {
  // A holder that died leaves the mutex abandoned; it is ours then.
  if (m_mutex) ::WaitForSingleObject(m_mutex.get(), 10000);
}

StateLock::~StateLock() {
  if (m_mutex) ::ReleaseMutex(m_mutex.get());
}

DWORD ActiveScheme(GUID* scheme) {
  if (ParseGuid(ReadMachineString(kManagerSection, kRunningValue, L""), scheme)) return ERROR_SUCCESS;
  return StoredActiveScheme(scheme);
}

DWORD StoredActiveScheme(GUID* scheme) {
  std::wstring text = ReadString(kSchemesKey, kActiveSchemeValue);
  if (!ParseGuid(text, scheme)) return ERROR_FILE_NOT_FOUND;
  return ERROR_SUCCESS;
}

DWORD StoreActiveScheme(const GUID& scheme) {
  DWORD rc = SetRunningScheme(scheme);
  if (rc == ERROR_SUCCESS) rc = WriteString(kSchemesKey, kActiveSchemeValue, KeyName(scheme));
  return rc;
}

DWORD SetRunningScheme(const GUID& scheme) {
  if (!SchemeExists(scheme)) return ERROR_FILE_NOT_FOUND;
  return WriteMachineString(kManagerSection, kRunningValue, KeyName(scheme)) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

bool SchemeExists(const GUID& scheme) { return KeyExists(SchemePath(scheme)); }

GUID SchemePersonality(const GUID& scheme) {
  GUID personality;
  if (ParseGuid(ReadString(SchemePath(scheme), kPersonalityValue), &personality)) return personality;
  return scheme;
}

DWORD DuplicateScheme(const GUID& source, GUID* destination) {
  if (!SchemeExists(source)) return ERROR_FILE_NOT_FOUND;
  if (IsEqualGUID(*destination, GUID_NULL) && ::CoCreateGuid(destination) != S_OK) return ERROR_OUTOFMEMORY;
  DWORD disposition = 0;
  kd::UniqueHkey target = Create(SchemePath(*destination), KEY_ALL_ACCESS, &disposition);
  if (!target) return ERROR_ACCESS_DENIED;
  if (disposition == REG_OPENED_EXISTING_KEY) return ERROR_ALREADY_EXISTS;
  kd::UniqueHkey from = Open(SchemePath(source), KEY_READ);
  LONG rc = from ? ::RegCopyTreeW(from.get(), nullptr, target.get()) : ERROR_FILE_NOT_FOUND;
  if (rc != ERROR_SUCCESS) {
    target.reset();
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, SchemePath(*destination).c_str());
    return static_cast<DWORD>(rc);
  }
  return WriteString(SchemePath(*destination), kPersonalityValue, KeyName(SchemePersonality(source)));
}

DWORD DeleteScheme(const GUID& scheme) {
  if (!SchemeExists(scheme)) return ERROR_FILE_NOT_FOUND;
  GUID active;
  // Windows keeps the active scheme.
  if (ActiveScheme(&active) == ERROR_SUCCESS && IsEqualGUID(active, scheme)) return ERROR_ACCESS_DENIED;
  return static_cast<DWORD>(::RegDeleteTreeW(HKEY_LOCAL_MACHINE, SchemePath(scheme).c_str())) == ERROR_SUCCESS
             ? ERROR_SUCCESS
             : ERROR_ACCESS_DENIED;
}

std::vector<GUID> Schemes() { return SubkeyGuids(kSchemesKey); }

DWORD CreateScheme(const GUID& scheme, const GUID& personality, const std::wstring& name,
                   const std::wstring& description) {
  if (!Create(SchemePath(scheme), KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  DWORD rc = WriteString(SchemePath(scheme), L"FriendlyName", name);
  if (rc == ERROR_SUCCESS) rc = WriteString(SchemePath(scheme), L"Description", description);
  if (rc == ERROR_SUCCESS) rc = WriteString(SchemePath(scheme), kPersonalityValue, KeyName(personality));
  return rc;
}

bool SubgroupExists(const GUID& subgroup) { return KeyExists(SubgroupPath(subgroup)); }

bool SettingExists(const GUID& subgroup, const GUID& setting) { return KeyExists(SettingPath(subgroup, setting)); }

std::vector<GUID> Subgroups() { return SubkeyGuids(kSettingsKey); }

std::vector<GUID> SettingsOf(const GUID& subgroup) { return SubkeyGuids(SubgroupPath(subgroup)); }

bool FindSubgroupOf(const GUID& setting, GUID* subgroup) {
  for (const GUID& g : Subgroups()) {
    if (SettingExists(g, setting)) {
      *subgroup = g;
      return true;
    }
  }
  return false;
}

DWORD CreateSetting(const GUID& subgroup, const GUID& setting) {
  if (SettingExists(subgroup, setting)) return ERROR_ALREADY_EXISTS;
  return Create(SettingPath(subgroup, setting), KEY_SET_VALUE) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD CreateSubgroup(const GUID& subgroup) {
  return Create(SubgroupPath(subgroup), KEY_SET_VALUE) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD RemoveSetting(const GUID& subgroup, const GUID& setting) {
  if (!SettingExists(subgroup, setting)) return ERROR_FILE_NOT_FOUND;
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, SettingPath(subgroup, setting).c_str());
  // The schemes' values of a removed setting go with it.
  for (const GUID& scheme : Schemes()) {
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                     (SchemePath(scheme) + L"\\" + KeyName(subgroup) + L"\\" + KeyName(setting)).c_str());
  }
  return ERROR_SUCCESS;
}

DWORD ReadAttributes(const GUID& subgroup, const GUID& setting, DWORD* attributes) {
  if (!SettingExists(subgroup, setting)) return ERROR_FILE_NOT_FOUND;
  if (!ReadDword(SettingPath(subgroup, setting), L"Attributes", attributes)) *attributes = 0;
  return ERROR_SUCCESS;
}

DWORD WriteAttributes(const GUID& subgroup, const GUID& setting, DWORD attributes) {
  if (!SettingExists(subgroup, setting)) return ERROR_FILE_NOT_FOUND;
  return WriteDword(SettingPath(subgroup, setting), L"Attributes", attributes);
}

DWORD ReadRange(const GUID& subgroup, const GUID& setting, const wchar_t* name, DWORD* value) {
  if (!SettingExists(subgroup, setting)) return ERROR_FILE_NOT_FOUND;
  // A setting of possible values has no range.
  return ReadDword(SettingPath(subgroup, setting), name, value) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

DWORD WriteRange(const GUID& subgroup, const GUID& setting, const wchar_t* name, DWORD value) {
  if (!SettingExists(subgroup, setting)) return ERROR_FILE_NOT_FOUND;
  return WriteDword(SettingPath(subgroup, setting), name, value);
}

DWORD ReadUnits(const GUID& subgroup, const GUID& setting, BYTE* buffer, DWORD* size) {
  if (!SettingExists(subgroup, setting)) return ERROR_FILE_NOT_FOUND;
  return CopyOut(ReadString(SettingPath(subgroup, setting), L"ValueUnits"), buffer, size);
}

DWORD WriteUnits(const GUID& subgroup, const GUID& setting, const BYTE* buffer, DWORD size) {
  if (buffer == nullptr) return ERROR_INVALID_PARAMETER;
  if (!SettingExists(subgroup, setting)) return ERROR_FILE_NOT_FOUND;
  std::wstring text(reinterpret_cast<const wchar_t*>(buffer), size / sizeof(wchar_t));
  return WriteString(SettingPath(subgroup, setting), L"ValueUnits", text.c_str());
}

DWORD CreatePossibleSetting(const GUID& subgroup, const GUID& setting, ULONG index) {
  if (!SettingExists(subgroup, setting)) return ERROR_FILE_NOT_FOUND;
  return Create(PossiblePath(subgroup, setting, index), KEY_SET_VALUE) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD ReadPossible(const GUID& subgroup, const GUID& setting, ULONG index, const wchar_t* name, DWORD* type,
                   BYTE* buffer, DWORD* size) {
  if (size == nullptr) return ERROR_INVALID_PARAMETER;
  kd::UniqueHkey key = Open(PossiblePath(subgroup, setting, index), KEY_QUERY_VALUE);
  if (!key) return ERROR_FILE_NOT_FOUND;
  DWORD actualType = 0;
  DWORD needed = 0;
  LONG rc = ::RegQueryValueExW(key.get(), name, nullptr, &actualType, nullptr, &needed);
  if (rc != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
  if (type) *type = actualType;
  if (buffer == nullptr) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  rc = ::RegQueryValueExW(key.get(), name, nullptr, &actualType, buffer, size);
  if (rc == ERROR_MORE_DATA) *size = needed;
  return static_cast<DWORD>(rc);
}

DWORD WritePossible(const GUID& subgroup, const GUID& setting, ULONG index, const wchar_t* name, DWORD type,
                    const BYTE* buffer, DWORD size) {
  if (buffer == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  kd::UniqueHkey key = Open(PossiblePath(subgroup, setting, index), KEY_SET_VALUE);
  if (!key) return ERROR_FILE_NOT_FOUND;
  if (type == REG_SZ) {
    // Texts may come without their terminating zero; store them with one.
    std::wstring text(reinterpret_cast<const wchar_t*>(buffer), size / sizeof(wchar_t));
    text = text.c_str();
    return WriteString(PossiblePath(subgroup, setting, index), name, text);
  }
  return static_cast<DWORD>(::RegSetValueExW(key.get(), name, 0, type, buffer, size));
}

DWORD ReadText(const GUID* scheme, const GUID* subgroup, const GUID* setting, TextField field, BYTE* buffer,
               DWORD* size) {
  std::wstring path;
  if (setting) {
    path = SettingPath(subgroup ? *subgroup : kNoSubgroup, *setting);
  } else if (subgroup) {
    path = SubgroupPath(*subgroup);
  } else if (scheme) {
    path = SchemePath(*scheme);
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  if ((scheme && !SchemeExists(*scheme)) || !KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  return CopyOut(ReadString(path, FieldName(field)), buffer, size);
}

DWORD WriteText(const GUID* scheme, const GUID* subgroup, const GUID* setting, TextField field, const BYTE* buffer,
                DWORD size) {
  if (buffer == nullptr) return ERROR_INVALID_PARAMETER;
  std::wstring path;
  if (setting) {
    path = SettingPath(subgroup ? *subgroup : kNoSubgroup, *setting);
  } else if (subgroup) {
    path = SubgroupPath(*subgroup);
  } else if (scheme) {
    path = SchemePath(*scheme);
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  if ((scheme && !SchemeExists(*scheme)) || !KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  std::wstring text(reinterpret_cast<const wchar_t*>(buffer), size / sizeof(wchar_t));
  text = text.c_str();
  return WriteString(path, FieldName(field), text);
}

DWORD ReadValueIndex(const GUID& scheme, const GUID& subgroup, const GUID& setting, Source source, DWORD* index) {
  if (!SchemeExists(scheme) || !SettingExists(subgroup, setting)) return ERROR_FILE_NOT_FOUND;
  const std::wstring path = SchemePath(scheme) + L"\\" + KeyName(subgroup) + L"\\" + KeyName(setting);
  if (ReadDword(path, IndexValueName(source), index)) return ERROR_SUCCESS;
  // Never written into this scheme: the default of the scheme, else of its personality.
  if (ReadDefaultIndex(scheme, subgroup, setting, source, index) == ERROR_SUCCESS) return ERROR_SUCCESS;
  return ReadDefaultIndex(SchemePersonality(scheme), subgroup, setting, source, index);
}

DWORD WriteValueIndex(const GUID& scheme, const GUID& subgroup, const GUID& setting, Source source, DWORD index) {
  if (!SchemeExists(scheme) || !SettingExists(subgroup, setting)) return ERROR_FILE_NOT_FOUND;
  const std::wstring path = SchemePath(scheme) + L"\\" + KeyName(subgroup) + L"\\" + KeyName(setting);
  return WriteDword(path, IndexValueName(source), index);
}

DWORD ReadDefaultIndex(const GUID& personality, const GUID& subgroup, const GUID& setting, Source source,
                       DWORD* index) {
  if (!SettingExists(subgroup, setting)) return ERROR_FILE_NOT_FOUND;
  const std::wstring path = SettingPath(subgroup, setting) + L"\\" + kDefaults + L"\\" + KeyName(personality);
  return ReadDword(path, IndexValueName(source), index) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

DWORD WriteDefaultIndex(const GUID& personality, const GUID& subgroup, const GUID& setting, Source source,
                        DWORD index) {
  if (!SettingExists(subgroup, setting)) return ERROR_FILE_NOT_FOUND;
  const std::wstring path = SettingPath(subgroup, setting) + L"\\" + kDefaults + L"\\" + KeyName(personality);
  return WriteDword(path, IndexValueName(source), index);
}

void EraseAll() {
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSchemesKey);
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSettingsKey);
}

}  // namespace sim::power
