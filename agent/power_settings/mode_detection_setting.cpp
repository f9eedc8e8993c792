/*
 * Creates the hidden mode-detection setting, gives it one possible value per known scheme, and
 * writes each scheme's own index into that scheme. Because each scheme holds a different index, a
 * change of the active scheme always changes the setting's reported value. Possible values and the
 * hide attribute are written only when Create made the setting new. The per-scheme indexes are
 * rewritten on every call once the GUIDs were accepted.
 */
#include "mode_detection_setting.h"

#include <powrprof.h>

#include "power_guids.h"

namespace agent {
namespace {

using namespace kd::power;

// The hide attribute value that PowerWriteSettingAttributes takes.
constexpr DWORD kAttributeHide = 1;

void DescribeValues(const CMyPowerSetting& setting) {
  // Each possible value's data equals its index, so a notification's value directly tells which
  // scheme is active. The results of these writes are not checked.
  for (const ModeDetectionValue& value : kModeDetectionValues) {
    // The description is one blank; unlike the feature settings' values.
    ::PowerCreatePossibleSetting(nullptr, &setting.subgroup(), &setting.setting(), value.index);
    DWORD data = value.index;
    ::PowerWritePossibleValue(nullptr, &setting.subgroup(), &setting.setting(), REG_DWORD, value.index,
                              reinterpret_cast<UCHAR*>(&data), sizeof(data));
    ::PowerWritePossibleDescription(nullptr, &setting.subgroup(), &setting.setting(), value.index,
                                    reinterpret_cast<UCHAR*>(const_cast<wchar_t*>(kModeDetectionValueDescription)),
                                    static_cast<DWORD>(::lstrlenW(kModeDetectionValueDescription) * sizeof(wchar_t)));
    ::PowerWritePossibleFriendlyName(nullptr, &setting.subgroup(), &setting.setting(), value.index,
                                     reinterpret_cast<UCHAR*>(const_cast<wchar_t*>(value.friendlyName)),
                                     static_cast<DWORD>(::lstrlenW(value.friendlyName) * sizeof(wchar_t)));
  }
  ::PowerWriteSettingAttributes(&setting.subgroup(), &setting.setting(), kAttributeHide);
}

void WriteSchemeIndexes(CMyPowerSetting& setting) {
  const GUID& sub = setting.subgroup();
  const GUID& set = setting.setting();
  for (const ModeDetectionValue& value : kModeDetectionValues) {
    // The AC and DC indexes are the same, so the setting does not depend on the power source.
    if (::PowerWriteDCValueIndex(nullptr, &value.scheme, &sub, &set, value.index) != ERROR_SUCCESS ||
        ::PowerWriteACValueIndex(nullptr, &value.scheme, &sub, &set, value.index) != ERROR_SUCCESS) {
      // The Boot scheme exists on three models only.
      setting.Log(L"write power setting failed");
      // A scheme that rejects the write keeps no defaults either, and the loop moves on to the
      // next scheme.
      continue;
    }
    ::PowerWriteACDefaultIndex(nullptr, &value.scheme, &sub, &set, value.index);
    ::PowerWriteDCDefaultIndex(nullptr, &value.scheme, &sub, &set, value.index);
  }
}

}  // namespace

void CreateModeDetectionSetting(CMyPowerSetting& setting) {
  if (setting.Create(&kSubgroupCustom, &kSettingModeDetection, kModeDetectionName, kModeDetectionDescription) ==
      ERROR_SUCCESS) {
    DescribeValues(setting);
  }
  // This runs after ERROR_ALREADY_EXISTS as well, so existing installations get every scheme's
  // index again on each start.
  if (setting.IsCreated()) WriteSchemeIndexes(setting);
}

}  // namespace agent
