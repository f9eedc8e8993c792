// The power-scheme functions of a sim-flavour program work on the machine's
// schemes in the registry, with Windows' results.
#include <gtest/gtest.h>
#include <windows.h>
#include <powrprof.h>

#include <string>
#include <vector>

#include "journal.h"
#include "machine_profile.h"
#include "power_events.h"
#include "power_guids.h"

namespace {

using namespace kd::power;

constexpr GUID kMissingScheme = {0x0BADBEEF, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID kUnknownSetting = {0x0BADBEEF, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};

class PowrprofTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile)); }

  static std::wstring FriendlyName(const GUID* scheme, const GUID* subgroup, const GUID* setting) {
    wchar_t text[256] = L"";
    DWORD size = sizeof(text);
    if (PowerReadFriendlyName(nullptr, scheme, subgroup, setting, reinterpret_cast<UCHAR*>(text), &size) !=
        ERROR_SUCCESS) {
      return L"<error>";
    }
    return text;
  }

  static std::vector<GUID> Enumerate(const GUID* scheme, const GUID* subgroup, POWER_DATA_ACCESSOR access) {
    std::vector<GUID> out;
    for (ULONG i = 0;; ++i) {
      GUID g;
      DWORD size = sizeof(g);
      if (PowerEnumerate(nullptr, scheme, subgroup, access, i, reinterpret_cast<UCHAR*>(&g), &size) != ERROR_SUCCESS) {
        break;
      }
      out.push_back(g);
    }
    return out;
  }

  static bool Contains(const std::vector<GUID>& list, const GUID& g) {
    for (const GUID& x : list) {
      if (IsEqualGUID(x, g)) return true;
    }
    return false;
  }
};

TEST_F(PowrprofTest, FactoryStateHasWindowsSchemesWithBalancedActive) {
  GUID* active = nullptr;
  ASSERT_EQ(PowerGetActiveScheme(nullptr, &active), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(active, nullptr);
  EXPECT_TRUE(IsEqualGUID(*active, kSchemeBalanced));
  // The buffer is the caller's, freed with LocalFree.
  EXPECT_EQ(LocalFree(active), nullptr);

  const std::vector<GUID> schemes = Enumerate(nullptr, nullptr, ACCESS_SCHEME);
  EXPECT_EQ(schemes.size(), 3u);
  struct Named {
    GUID scheme;
    const wchar_t* name;
  };
  for (const Named& n : {Named{kSchemeBalanced, L"Balanced"}, Named{kSchemeHighPerformance, L"High performance"},
                         Named{kSchemePowerSaver, L"Power saver"}}) {
    EXPECT_TRUE(Contains(schemes, n.scheme)) << n.name;
    EXPECT_EQ(FriendlyName(&n.scheme, nullptr, nullptr), n.name);
  }
}

TEST_F(PowrprofTest, FactoryValuesOfTheSettingsTheSuiteUses) {
  struct Case {
    GUID scheme;
    GUID subgroup;
    GUID setting;
    DWORD ac;
    DWORD dc;
  };
  const Case cases[] = {
      {kSchemeBalanced, kSubgroupDisplay, kSettingDisplayOffTime, 600, 300},
      {kSchemeBalanced, kSubgroupDisplay, kSettingDisplayBrightness, 100, 40},
      {kSchemeBalanced, kSubgroupSleep, kSettingSleepAfter, 1800, 900},
      {kSchemeHighPerformance, kSubgroupProcessor, kSettingCpuThrottleMin, 100, 5},
      {kSchemePowerSaver, kSubgroupProcessor, kSettingCpuThrottleMax, 100, 50},
      {kSchemePowerSaver, kSubgroupDisk, kSettingHddOffTime, 1200, 300},
      {kSchemeBalanced, kSubgroupButtons, kSettingLidClose, 1, 1},
      {kSchemeBalanced, kSubgroupNone, kSettingRequirePassword, 1, 1},
      {kSchemeBalanced, kSubgroupSleep, kSettingDeririSleep, 0, 0},
      {kSchemeBalanced, kSubgroupUsb, kSettingUsbSelectiveSuspend, 1, 1},
      {kSchemeBalanced, kSubgroupSwitchableGraphics, kSettingSwitchableGraphics, 1, 0},
  };
  for (const Case& c : cases) {
    DWORD ac = 99, dc = 99;
    EXPECT_EQ(PowerReadACValueIndex(nullptr, &c.scheme, &c.subgroup, &c.setting, &ac), static_cast<DWORD>(0));
    EXPECT_EQ(PowerReadDCValueIndex(nullptr, &c.scheme, &c.subgroup, &c.setting, &dc), static_cast<DWORD>(0));
    EXPECT_EQ(ac, c.ac) << c.setting.Data1;
    EXPECT_EQ(dc, c.dc) << c.setting.Data1;
  }
}

TEST_F(PowrprofTest, MissingSchemeAndUnknownSettingFail) {
  DWORD index = 7;
  struct Case {
    const char* what;
    DWORD rc;
  };
  const Case cases[] = {
      {"read from missing scheme",
       PowerReadACValueIndex(nullptr, &kMissingScheme, &kSubgroupDisplay, &kSettingDisplayOffTime, &index)},
      {"write into missing scheme",
       PowerWriteDCValueIndex(nullptr, &kMissingScheme, &kSubgroupDisplay, &kSettingDisplayOffTime, 5)},
      {"read unknown setting",
       PowerReadACValueIndex(nullptr, &kSchemeBalanced, &kSubgroupDisplay, &kUnknownSetting, &index)},
      {"write unknown setting",
       PowerWriteACValueIndex(nullptr, &kSchemeBalanced, &kSubgroupDisplay, &kUnknownSetting, 1)},
      {"activate missing scheme", PowerSetActiveScheme(nullptr, &kMissingScheme)},
      {"delete missing scheme", PowerDeleteScheme(nullptr, &kMissingScheme)},
      {"name missing scheme", PowerWriteFriendlyName(nullptr, &kMissingScheme, nullptr, nullptr,
                                                     reinterpret_cast<UCHAR*>(const_cast<wchar_t*>(L"x")), 2)},
      {"remove unknown setting", PowerRemovePowerSetting(&kSubgroupDisplay, &kUnknownSetting)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rc, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << c.what;
  EXPECT_EQ(index, 7u);
  EXPECT_EQ(PowerGetActiveScheme(nullptr, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The active scheme stays.
  EXPECT_EQ(PowerDeleteScheme(nullptr, &kSchemeBalanced), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(PowrprofTest, DuplicateDeleteAndActivateAcrossSchemes) {
  GUID target = kSchemeMode2;
  GUID* destination = &target;
  ASSERT_EQ(PowerDuplicateScheme(nullptr, &kSchemeBalanced, &destination), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(destination, &target);
  // A duplicate carries the source's values until written.
  DWORD dc = 0;
  ASSERT_EQ(PowerReadDCValueIndex(nullptr, &kSchemeMode2, &kSubgroupDisplay, &kSettingDisplayBrightness, &dc), 0u);
  EXPECT_EQ(dc, 40u);
  EXPECT_EQ(PowerDuplicateScheme(nullptr, &kSchemeBalanced, &destination), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  ASSERT_EQ(PowerWriteDCValueIndex(nullptr, &kSchemeMode2, &kSubgroupDisplay, &kSettingDisplayBrightness, 70), 0u);
  ASSERT_EQ(PowerReadDCValueIndex(nullptr, &kSchemeMode2, &kSubgroupDisplay, &kSettingDisplayBrightness, &dc), 0u);
  EXPECT_EQ(dc, 70u);
  ASSERT_EQ(PowerReadDCValueIndex(nullptr, &kSchemeBalanced, &kSubgroupDisplay, &kSettingDisplayBrightness, &dc), 0u);
  EXPECT_EQ(dc, 40u) << "the source is untouched";

  // A new GUID, handed out in a LocalFree buffer.
  GUID* fresh = nullptr;
  ASSERT_EQ(PowerDuplicateScheme(nullptr, &kSchemePowerSaver, &fresh), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(Contains(Enumerate(nullptr, nullptr, ACCESS_SCHEME), *fresh));
  EXPECT_EQ(FriendlyName(fresh, nullptr, nullptr), L"Power saver");
  const GUID freshGuid = *fresh;
  EXPECT_EQ(LocalFree(fresh), nullptr);

  ASSERT_EQ(PowerSetActiveScheme(nullptr, &kSchemeMode2), 0u);
  GUID* active = nullptr;
  ASSERT_EQ(PowerGetActiveScheme(nullptr, &active), 0u);
  EXPECT_TRUE(IsEqualGUID(*active, kSchemeMode2));
  LocalFree(active);
  EXPECT_EQ(PowerDeleteScheme(nullptr, &freshGuid), 0u);
  EXPECT_FALSE(Contains(Enumerate(nullptr, nullptr, ACCESS_SCHEME), freshGuid));
}

TEST_F(PowrprofTest, EnumerationBufferRulesAndEnd) {
  DWORD size = 0;
  EXPECT_EQ(PowerEnumerate(nullptr, nullptr, nullptr, ACCESS_SCHEME, 0, nullptr, &size), 0u);
  EXPECT_EQ(size, sizeof(GUID));
  BYTE small[8];
  size = sizeof(small);
  EXPECT_EQ(PowerEnumerate(nullptr, nullptr, nullptr, ACCESS_SCHEME, 0, small, &size),
            static_cast<DWORD>(ERROR_MORE_DATA));
  GUID g;
  size = sizeof(g);
  EXPECT_EQ(PowerEnumerate(nullptr, nullptr, nullptr, ACCESS_SCHEME, 3, reinterpret_cast<UCHAR*>(&g), &size),
            static_cast<DWORD>(ERROR_NO_MORE_ITEMS));

  const std::vector<GUID> subgroups = Enumerate(&kSchemeBalanced, nullptr, ACCESS_SUBGROUP);
  EXPECT_TRUE(Contains(subgroups, kSubgroupDisplay));
  EXPECT_TRUE(Contains(subgroups, kSubgroupSwitchableGraphics));
  const std::vector<GUID> display = Enumerate(&kSchemeBalanced, &kSubgroupDisplay, ACCESS_INDIVIDUAL_SETTING);
  EXPECT_EQ(display.size(), 2u);
  EXPECT_TRUE(Contains(display, kSettingDisplayBrightness));
  EXPECT_TRUE(Enumerate(&kMissingScheme, nullptr, ACCESS_SUBGROUP).empty());
}

TEST_F(PowrprofTest, CustomSettingLifeCycle) {
  ASSERT_EQ(PowerCreateSetting(nullptr, &kSubgroupCustom, &kSettingModeDetection), 0u);
  EXPECT_EQ(PowerCreateSetting(nullptr, &kSubgroupCustom, &kSettingModeDetection),
            static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  // Names written without the terminating zero read back with one.
  const std::wstring name = kModeDetectionDescription;
  auto bytes = [](const std::wstring& s) { return reinterpret_cast<UCHAR*>(const_cast<wchar_t*>(s.c_str())); };
  const DWORD nameBytes = static_cast<DWORD>(name.size() * 2);
  ASSERT_EQ(PowerWriteFriendlyName(nullptr, &kSchemeBalanced, &kSubgroupCustom, &kSettingModeDetection, bytes(name),
                                   nameBytes),
            0u);
  EXPECT_EQ(FriendlyName(&kSchemeBalanced, &kSubgroupCustom, &kSettingModeDetection), name);
  DWORD needed = 0;
  EXPECT_EQ(PowerReadFriendlyName(nullptr, nullptr, &kSubgroupCustom, &kSettingModeDetection, nullptr, &needed), 0u);
  EXPECT_EQ(needed, nameBytes + 2);

  ASSERT_EQ(PowerCreatePossibleSetting(nullptr, &kSubgroupCustom, &kSettingModeDetection, 3), 0u);
  DWORD three = 3;
  ASSERT_EQ(PowerWritePossibleValue(nullptr, &kSubgroupCustom, &kSettingModeDetection, REG_DWORD, 3,
                                    reinterpret_cast<UCHAR*>(&three), sizeof(three)),
            0u);
  const std::wstring valueName = L"Q5N HighPerformance";
  ASSERT_EQ(PowerWritePossibleFriendlyName(nullptr, &kSubgroupCustom, &kSettingModeDetection, 3, bytes(valueName),
                                           static_cast<DWORD>(valueName.size() * 2)),
            0u);
  ULONG type = 0;
  DWORD value = 0, size = sizeof(value);
  ASSERT_EQ(PowerReadPossibleValue(nullptr, &kSubgroupCustom, &kSettingModeDetection, &type, 3,
                                   reinterpret_cast<UCHAR*>(&value), &size),
            0u);
  EXPECT_EQ(type, static_cast<ULONG>(REG_DWORD));
  EXPECT_EQ(value, 3u);
  wchar_t text[64];
  size = sizeof(text);
  ASSERT_EQ(PowerReadPossibleFriendlyName(nullptr, &kSubgroupCustom, &kSettingModeDetection, 3,
                                          reinterpret_cast<UCHAR*>(text), &size),
            0u);
  EXPECT_EQ(std::wstring(text), valueName);
  EXPECT_EQ(PowerCreatePossibleSetting(nullptr, &kSubgroupCustom, &kUnknownSetting, 0),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  ASSERT_EQ(PowerWriteSettingAttributes(&kSubgroupCustom, &kSettingModeDetection, POWER_ATTRIBUTE_HIDE), 0u);
  EXPECT_EQ(PowerReadSettingAttributes(&kSubgroupCustom, &kSettingModeDetection),
            static_cast<DWORD>(POWER_ATTRIBUTE_HIDE));

  ASSERT_EQ(PowerRemovePowerSetting(&kSubgroupCustom, &kSettingModeDetection), 0u);
  DWORD index = 0;
  EXPECT_EQ(PowerReadACValueIndex(nullptr, &kSchemeBalanced, &kSubgroupCustom, &kSettingModeDetection, &index),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(PowrprofTest, UnwrittenValueFallsBackToTheDefault) {
  ASSERT_EQ(PowerCreateSetting(nullptr, &kSubgroupCustom, &kSettingModeDetection), 0u);
  DWORD index = 0;
  // Neither a value nor a default yet.
  EXPECT_EQ(PowerReadACValueIndex(nullptr, &kSchemeBalanced, &kSubgroupCustom, &kSettingModeDetection, &index),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_EQ(PowerWriteACDefaultIndex(nullptr, &kSchemeBalanced, &kSubgroupCustom, &kSettingModeDetection, 1), 0u);
  ASSERT_EQ(PowerWriteDCDefaultIndex(nullptr, &kSchemeBalanced, &kSubgroupCustom, &kSettingModeDetection, 2), 0u);
  struct Case {
    GUID scheme;
    DWORD ac;
    DWORD dc;
  };
  GUID copy = kSchemeMode1;
  GUID* destination = &copy;
  ASSERT_EQ(PowerDuplicateScheme(nullptr, &kSchemeBalanced, &destination), 0u);
  // The mode scheme has Balanced's personality and so its defaults.
  for (const Case& c : {Case{kSchemeBalanced, 1, 2}, Case{kSchemeMode1, 1, 2}}) {
    DWORD ac = 0, dc = 0;
    EXPECT_EQ(PowerReadACValueIndex(nullptr, &c.scheme, &kSubgroupCustom, &kSettingModeDetection, &ac), 0u);
    EXPECT_EQ(PowerReadDCValueIndex(nullptr, &c.scheme, &kSubgroupCustom, &kSettingModeDetection, &dc), 0u);
    EXPECT_EQ(ac, c.ac);
    EXPECT_EQ(dc, c.dc);
  }
  // A default of the scheme itself comes before its personality's.
  ASSERT_EQ(PowerWriteACDefaultIndex(nullptr, &kSchemeMode1, &kSubgroupCustom, &kSettingModeDetection, 3), 0u);
  ASSERT_EQ(PowerReadACValueIndex(nullptr, &kSchemeMode1, &kSubgroupCustom, &kSettingModeDetection, &index), 0u);
  EXPECT_EQ(index, 3u);
  // A written value comes before both.
  ASSERT_EQ(PowerWriteACValueIndex(nullptr, &kSchemeMode1, &kSubgroupCustom, &kSettingModeDetection, 5), 0u);
  ASSERT_EQ(PowerReadACValueIndex(nullptr, &kSchemeMode1, &kSubgroupCustom, &kSettingModeDetection, &index), 0u);
  EXPECT_EQ(index, 5u);
}

TEST_F(PowrprofTest, CallsAreJournalled) {
  sim::journal::Mark mark = sim::journal::CurrentMark();
  DWORD index = 0;
  PowerReadACValueIndex(nullptr, &kMissingScheme, &kSubgroupDisplay, &kSettingDisplayOffTime, &index);
  std::vector<sim::journal::Entry> entries = sim::journal::ReadSince(mark);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].component, L"powrprof");
  EXPECT_EQ(entries[0].event, L"PowerReadACValueIndex");
  EXPECT_EQ(entries[0].Get(L"rc"), L"2");
  EXPECT_EQ(entries[0].Get(L"scheme"), L"0badbeef-0000-4000-8000-000000000001");
}

TEST_F(PowrprofTest, ResetRestoresTheFactoryState) {
  GUID copy = kSchemeMode4;
  GUID* destination = &copy;
  ASSERT_EQ(PowerDuplicateScheme(nullptr, &kSchemePowerSaver, &destination), 0u);
  ASSERT_EQ(PowerSetActiveScheme(nullptr, &kSchemeMode4), 0u);
  ASSERT_EQ(PowerWriteACValueIndex(nullptr, &kSchemeBalanced, &kSubgroupDisplay, &kSettingDisplayOffTime, 60), 0u);
  sim::ResetPowerSchemes();
  GUID* active = nullptr;
  ASSERT_EQ(PowerGetActiveScheme(nullptr, &active), 0u);
  EXPECT_TRUE(IsEqualGUID(*active, kSchemeBalanced));
  LocalFree(active);
  EXPECT_EQ(Enumerate(nullptr, nullptr, ACCESS_SCHEME).size(), 3u);
  DWORD ac = 0;
  ASSERT_EQ(PowerReadACValueIndex(nullptr, &kSchemeBalanced, &kSubgroupDisplay, &kSettingDisplayOffTime, &ac), 0u);
  EXPECT_EQ(ac, 600u);
}

}  // namespace
