// One custom power setting of the suite: created in the suite's subgroup,
// named in every scheme, given its possible values, and listened to.
// Each feature (battery-saving desktop, DPST, ...) derives from it and
// carries the feature out in OnPowerSettingChanged.
#pragma once

#include <windows.h>

namespace agent {

class CMyPowerSetting {
 public:
  static constexpr int kNameChars = 128;

  CMyPowerSetting() = default;
  virtual ~CMyPowerSetting();
  CMyPowerSetting(const CMyPowerSetting&) = delete;
  CMyPowerSetting& operator=(const CMyPowerSetting&) = delete;

  // The new value of the setting; the base only logs it. Returns 1.
  virtual int OnPowerSettingChanged(DWORD value);
  // A feature's own set-up at each start, after provisioning and before
  // monitoring starts.
  virtual void SetUp() {}
  // Right after StartMonitoring, whether or not it succeeded.
  virtual void OnMonitoringStarted() {}

  // 0 = created, ERROR_ALREADY_EXISTS = it exists already (names and
  // values left alone), E_FAIL for a null or empty GUID, another value for
  // a failure (the setting is removed again).
  DWORD Create(const GUID* subgroup, const GUID* setting, const wchar_t* subgroupName, const wchar_t* settingName);
  // Declares one possible value (a DWORD equal to the index); false
  // unless Create stored both GUIDs and all four writes succeeded.
  bool AddPossibleValue(DWORD index, const wchar_t* friendlyName, const wchar_t* description);
  // Power-setting notifications of this setting go to the window.
  void StartMonitoring(HWND recipient);
  // Unregisters, forgets the GUIDs and the name.
  void Clear();

  // "%i:%i[%i] MyPowerSetting: <name> :<text>[ <number>]", written when
  // "ShowDMsg" (read once per object) is non-zero.
  void Log(const wchar_t* text, int number = -1);

  const GUID& subgroup() const { return m_subgroup; }
  const GUID& setting() const { return m_setting; }
  const wchar_t* name() const { return m_name; }
  bool IsCreated() const;
  bool Matches(const GUID& setting) const;
  bool IsMonitoring() const { return m_notification != nullptr; }

 private:
  // Names the subgroup and the setting in every scheme and sets the
  // defaults to 0; the first failing write's error, else 0.
  DWORD NameInEveryScheme(const wchar_t* subgroupName, const wchar_t* settingName);

  GUID m_subgroup{};
  GUID m_setting{};
  HPOWERNOTIFY m_notification = nullptr;
  wchar_t m_name[kNameChars] = {};
  int m_logRead = 0;
  int m_logEnabled = 0;
};

}  // namespace agent
