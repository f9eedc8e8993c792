/*
 * Creates one custom power setting, names it in every scheme and listens for its changes. Create
 * stores the subgroup and setting GUIDs before it calls PowerCreateSetting. After that, IsCreated,
 * AddPossibleValue and StartMonitoring all test those stored GUIDs, and a zero GUID means "not
 * set". Clear, and the destructor through it, drops the notification registration and resets the
 * GUIDs and the name. Log reads the registry switch once per object and then writes timestamped
 * debug lines.
 */
#include "my_power_setting.h"

#include <powrprof.h>
#include <shlwapi.h>

#include "registry_values.h"

namespace agent {
namespace {

// A zero GUID stands for "not set" throughout this class.
constexpr GUID kEmptyGuid{};

bool IsEmpty(const GUID& guid) { return ::IsEqualGUID(guid, kEmptyGuid) != FALSE; }

// Strings go into the power store without their terminator.
DWORD TextBytes(const wchar_t* text) { return static_cast<DWORD>(::lstrlenW(text)) * sizeof(wchar_t); }
UCHAR* Bytes(const wchar_t* text) { return reinterpret_cast<UCHAR*>(const_cast<wchar_t*>(text)); }

// Schemes are enumerated from index 0 upward until PowerEnumerate fails, which also marks the end
// of the list.
bool EnumerateScheme(ULONG index, GUID* scheme) {
  DWORD size = sizeof(*scheme);
  return ::PowerEnumerate(nullptr, nullptr, nullptr, ACCESS_SCHEME, index, reinterpret_cast<UCHAR*>(scheme), &size) ==
         ERROR_SUCCESS;
}

}  // namespace

CMyPowerSetting::~CMyPowerSetting() { Clear(); }

void CMyPowerSetting::Clear() {
  // The registration is dropped before the GUIDs are reset, so no handle outlives the object.
  if (m_notification != nullptr) ::UnregisterPowerSettingNotification(m_notification);
  m_notification = nullptr;
  m_subgroup = kEmptyGuid;
  m_setting = kEmptyGuid;
  m_name[0] = L'\0';
}

int CMyPowerSetting::OnPowerSettingChanged(DWORD value) {
  Log(L"PowerSettingChanged", static_cast<int>(value));
  return 1;
}

bool CMyPowerSetting::IsCreated() const { return !IsEmpty(m_subgroup) && !IsEmpty(m_setting); }

// An unset setting never matches, not even a zero GUID passed in.
bool CMyPowerSetting::Matches(const GUID& setting) const {
  return !IsEmpty(m_setting) && ::IsEqualGUID(setting, m_setting);
}

DWORD CMyPowerSetting::Create(const GUID* subgroup, const GUID* setting, const wchar_t* subgroupName,
                              const wchar_t* settingName) {
  if (subgroup == nullptr || setting == nullptr) {
    Log(L"subgroup GUID or power setting GUID is null");
    return static_cast<DWORD>(E_FAIL);
  }
  if (IsEmpty(*subgroup) || IsEmpty(*setting)) {
    Log(L"subgroup GUID or power setting GUID is empty GUID");
    return static_cast<DWORD>(E_FAIL);
  }
  // The GUIDs are kept even when creation fails below, so IsCreated and StartMonitoring still see
  // them.
  m_subgroup = *subgroup;
  m_setting = *setting;
  // lstrcpynW copies at most 127 characters and then the terminator, so a longer name is cut off.
  if (settingName != nullptr) ::lstrcpynW(m_name, settingName, kNameChars);

  DWORD result = ::PowerCreateSetting(nullptr, &m_subgroup, &m_setting);
  // An existing setting keeps its names, descriptions and defaults untouched.
  if (result == ERROR_ALREADY_EXISTS) {
    Log(L"PowerCreateSetting already exist");
    return result;
  }
  if (result != ERROR_SUCCESS) {
    Log(L"PowerCreateSetting other error", static_cast<int>(result));
    ::PowerRemovePowerSetting(&m_subgroup, &m_setting);
    return result;
  }
  result = NameInEveryScheme(subgroupName, settingName);
  // No half-described setting stays behind.
  if (result != ERROR_SUCCESS) ::PowerRemovePowerSetting(&m_subgroup, &m_setting);
  return result;
}

DWORD CMyPowerSetting::NameInEveryScheme(const wchar_t* subgroupName, const wchar_t* settingName) {
  GUID scheme;
  // The subgroup is named in every scheme before the setting is. The same text serves as both the
  // friendly name and the description.
  for (ULONG i = 0; EnumerateScheme(i, &scheme); ++i) {
    DWORD result = ::PowerWriteFriendlyName(nullptr, &scheme, &m_subgroup, nullptr, Bytes(subgroupName),
                                            TextBytes(subgroupName));
    if (result == ERROR_SUCCESS) {
      result = ::PowerWriteDescription(nullptr, &scheme, &m_subgroup, nullptr, Bytes(subgroupName),
                                       TextBytes(subgroupName));
    }
    if (result == ERROR_SUCCESS && settingName != nullptr) {
      result = ::PowerWriteFriendlyName(nullptr, &scheme, &m_subgroup, &m_setting, Bytes(settingName),
                                        TextBytes(settingName));
      if (result == ERROR_SUCCESS) {
        result = ::PowerWriteDescription(nullptr, &scheme, &m_subgroup, &m_setting, Bytes(settingName),
                                         TextBytes(settingName));
      }
    }
    // Both defaults start at index 0. Feature code writes other values later.
    if (result == ERROR_SUCCESS) result = ::PowerWriteACDefaultIndex(nullptr, &scheme, &m_subgroup, &m_setting, 0);
    if (result == ERROR_SUCCESS) result = ::PowerWriteDCDefaultIndex(nullptr, &scheme, &m_subgroup, &m_setting, 0);
    // Schemes handled before a failure keep the names already written, but Create then removes the
    // whole setting.
    if (result != ERROR_SUCCESS) return result;
  }
  return ERROR_SUCCESS;
}

bool CMyPowerSetting::AddPossibleValue(DWORD index, const wchar_t* friendlyName, const wchar_t* description) {
  if (!IsCreated()) return false;
  if (::PowerCreatePossibleSetting(nullptr, &m_subgroup, &m_setting, index) != ERROR_SUCCESS) return false;
  DWORD value = index;
  // The stored data is the index itself, so a notification reports the chosen value by index.
  if (::PowerWritePossibleValue(nullptr, &m_subgroup, &m_setting, REG_DWORD, index, reinterpret_cast<UCHAR*>(&value),
                                sizeof(value)) != ERROR_SUCCESS) {
    return false;
  }
  if (::PowerWritePossibleDescription(nullptr, &m_subgroup, &m_setting, index, Bytes(description),
                                      TextBytes(description)) != ERROR_SUCCESS) {
    return false;
  }
  return ::PowerWritePossibleFriendlyName(nullptr, &m_subgroup, &m_setting, index, Bytes(friendlyName),
                                          TextBytes(friendlyName)) == ERROR_SUCCESS;
}

void CMyPowerSetting::StartMonitoring(HWND recipient) {
  if (IsEmpty(m_setting)) {
    Log(L"GUID empty");
    return;
  }
  // A second start replaces the registration rather than doubling it.
  if (m_notification != nullptr) ::UnregisterPowerSettingNotification(m_notification);
  // Notifications arrive at the window as WM_POWERBROADCAST messages; a null result means nothing
  // arrives.
  m_notification = ::RegisterPowerSettingNotification(recipient, &m_setting, DEVICE_NOTIFY_WINDOW_HANDLE);
  if (m_notification == nullptr) Log(L"RegisterPowerSettingNotification failed");
}

void CMyPowerSetting::Log(const wchar_t* text, int number) {
  if (!m_logRead) {
    const auto value = kd::reg::ReadDword(kd::reg::kShowDMsg);
    // A missing value counts as off.
    m_logEnabled = value && *value != 0;
    m_logRead = 1;
  }
  if (!m_logEnabled) return;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // wnsprintfW truncates a longer line to the buffer's 512 characters.
  wchar_t line[512];
  // A number of -1 selects the form without a number. The time has no padding: minute 5, second 7
  // and 42 ms print as "5:7[42]".
  if (number == -1) {
    ::wnsprintfW(line, ARRAYSIZE(line), L"%i:%i[%i] MyPowerSetting: %s :%s", now.wMinute, now.wSecond,
                 now.wMilliseconds, m_name, text);
  } else {
    ::wnsprintfW(line, ARRAYSIZE(line), L"%i:%i[%i] MyPowerSetting: %s :%s %i", now.wMinute, now.wSecond,
                 now.wMilliseconds, m_name, text, number);
  }
  ::OutputDebugStringW(line);
}

}  // namespace agent
