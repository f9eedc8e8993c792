// The identifier tables: GUID text, modes, schemes and the command protocol.
#include <gtest/gtest.h>

#include <set>

#include "command_protocol.h"
#include "guid_text.h"
#include "mode_table.h"
#include "power_guids.h"

namespace {

using namespace kd;

TEST(GuidText, FormatsAsTheRegistryAndThePowerApiSpellIt) {
  EXPECT_EQ(GuidToString(power::kSchemeBoot), L"{4835FF29-F23E-1F7D-0AF1-EFDDCABAAAE7}");
  EXPECT_EQ(GuidToBareString(power::kSchemeBalanced), L"381b4222-f694-41f0-9685-ff5bb260df2e");
  EXPECT_EQ(GuidToString(power::kSubgroupProcessor), L"{54533251-82BE-4824-96C1-47B60B740D00}");
}

TEST(GuidText, ParsesBothFormsInAnyCase) {
  const wchar_t* texts[] = {L"{512A6AC6-EFC1-4441-85C9-CCCF29B69CD2}", L"512a6ac6-efc1-4441-85c9-cccf29b69cd2",
                            L"{512a6ac6-EFC1-4441-85c9-CCCF29B69CD2}"};
  for (const wchar_t* t : texts) {
    GUID g{};
    ASSERT_TRUE(GuidFromString(t, &g));
    EXPECT_TRUE(IsEqualGUID(g, power::kSchemeMode1));
  }
}

TEST(GuidText, RejectsMalformedText) {
  const wchar_t* bad[] = {L"",
                          L"{512A6AC6-EFC1-4441-85C9-CCCF29B69CD2",
                          L"512A6AC6-EFC1-4441-85C9-CCCF29B69CD2}",
                          L"512A6AC6EFC1-4441-85C9-CCCF29B69CD2-",
                          L"512A6AC6-EFC1-4441-85C9-CCCF29B69CDZ",
                          L"{512A6AC6-EFC1-4441-85C9-CCCF29B69CD2}x",
                          L"not a guid"};
  for (const wchar_t* t : bad) {
    GUID g = power::kSchemeBoot;
    EXPECT_FALSE(GuidFromString(t, &g)) << static_cast<const void*>(t);
    EXPECT_TRUE(IsEqualGUID(g, power::kSchemeBoot));
  }
  EXPECT_FALSE(GuidFromString(nullptr, nullptr));
}

TEST(GuidText, EveryGuidOfTheTablesRoundTrips) {
  std::vector<GUID> all = {power::kSchemeBalanced, power::kSchemeHighPerformance, power::kSchemePowerSaver,
                           power::kSchemeBoot, power::kSubgroupCustom, power::kSettingModeDetection,
                           power::kSettingRequirePassword, power::kSettingDeririSleep,
                           power::kSettingUsbSelectiveSuspend, power::kSettingSwitchableGraphics,
                           power::kNotifyPowerSource, power::kNotifySchemePersonality,
                           power::kNotifyBatteryPercentage};
  for (const power::SchemeKey& k : power::kSchemeKeys) {
    all.push_back(k.subgroup);
    all.push_back(k.setting);
  }
  for (int mode = 1; mode <= modes::kModeCount; ++mode) all.push_back(modes::FindMode(mode)->scheme);
  for (const GUID& g : all) {
    GUID back{};
    ASSERT_TRUE(GuidFromString(GuidToString(g).c_str(), &back));
    EXPECT_TRUE(IsEqualGUID(back, g)) << std::string(GuidToString(g).begin(), GuidToString(g).end());
    ASSERT_TRUE(GuidFromString(GuidToBareString(g).c_str(), &back));
    EXPECT_TRUE(IsEqualGUID(back, g));
  }
}

TEST(ModeTable, ModesMapToSectionsSchemesAndFirmwareCodes) {
  struct Row {
    int mode;
    const wchar_t* section;
    const wchar_t* scheme;
    GUID base;
    UINT nameId;
    int firmware;
  };
  const Row rows[] = {
      {1, L"HIGHPERFORMANCE", L"{512A6AC6-EFC1-4441-85C9-CCCF29B69CD2}", power::kSchemeBalanced, 105, 2},
      {2, L"ENTERTAINMENT", L"{78DFEB2F-E5A8-40DD-80B5-D35C5DD37A26}", power::kSchemeBalanced, 106, 3},
      {3, L"QUIETOFFICE", L"{8833FF12-FEEE-4F7D-8A41-AF7DDA3AFAE6}", power::kSchemePowerSaver, 108, 5},
      {4, L"BATTERYSAVING", L"{DF011ED9-9131-49B9-8090-46963CFB65CE}", power::kSchemePowerSaver, 107, 8},
  };
  for (const Row& r : rows) {
    const modes::ModeInfo* info = modes::FindMode(r.mode);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(modes::SectionName(r.mode), r.section);
    EXPECT_EQ(GuidToString(info->scheme), r.scheme);
    EXPECT_TRUE(IsEqualGUID(info->baseScheme, r.base));
    EXPECT_EQ(info->schemeNameId, r.nameId);
    EXPECT_EQ(info->firmwareCode, r.firmware);
    EXPECT_EQ(info->noticeCode, r.firmware);
    EXPECT_EQ(modes::ModeFromScheme(info->scheme), r.mode);
  }
}

TEST(ModeTable, NoModeOutsideOneToFourOrForOtherSchemes) {
  for (int mode : {-1, 0, 5, 99}) {
    EXPECT_EQ(modes::FindMode(mode), nullptr) << mode;
    EXPECT_EQ(modes::SectionName(mode), nullptr) << mode;
  }
  for (const GUID& g : {power::kSchemeBoot, power::kSchemeBalanced, power::kSchemePowerSaver,
                        power::kSchemeHighPerformance, power::kSubgroupCustom}) {
    EXPECT_EQ(modes::ModeFromScheme(g), modes::kModeNone);
  }
}

TEST(ModeTable, RememberedWindowsSchemeFallsBackToBalanced) {
  EXPECT_TRUE(IsEqualGUID(modes::WindowsSchemeFromRemembered(1), power::kSchemeHighPerformance));
  EXPECT_TRUE(IsEqualGUID(modes::WindowsSchemeFromRemembered(2), power::kSchemePowerSaver));
  for (int n : {0, 3, 4, -7}) EXPECT_TRUE(IsEqualGUID(modes::WindowsSchemeFromRemembered(n), power::kSchemeBalanced));
  for (const GUID& g : {power::kSchemeHighPerformance, power::kSchemePowerSaver, power::kSchemeBalanced}) {
    EXPECT_TRUE(IsEqualGUID(modes::WindowsSchemeFromRemembered(modes::RememberedFromWindowsScheme(g)), g));
  }
  EXPECT_EQ(modes::RememberedFromWindowsScheme(power::kSchemeMode2), 0);
}

TEST(ModeDetection, EverySchemeHasItsOwnIndex) {
  std::set<DWORD> seen;
  for (const power::ModeDetectionValue& v : power::kModeDetectionValues) {
    DWORD index = 99;
    ASSERT_TRUE(power::ModeDetectionIndexOfScheme(v.scheme, &index));
    EXPECT_EQ(index, v.index);
    seen.insert(index);
  }
  EXPECT_EQ(seen.size(), 8u);
  DWORD index = 0;
  EXPECT_TRUE(power::ModeDetectionIndexOfScheme(power::kSchemeMode3, &index));
  EXPECT_EQ(index, 5u);
  EXPECT_FALSE(power::ModeDetectionIndexOfScheme(power::kSubgroupCustom, &index));
}

TEST(SchemeKeys, SixteenKeysOverEightDistinctSettings) {
  std::set<std::wstring> keys;
  std::set<std::wstring> settings;
  for (const power::SchemeKey& k : power::kSchemeKeys) {
    keys.insert(k.acKey);
    keys.insert(k.dcKey);
    settings.insert(GuidToString(k.setting));
    std::wstring ac = k.acKey, dc = k.dcKey;
    EXPECT_EQ(ac.substr(ac.size() - 2), L"Ac");
    EXPECT_EQ(dc.substr(dc.size() - 2), L"Dc");
    EXPECT_EQ(ac.substr(0, ac.size() - 2), dc.substr(0, dc.size() - 2));
  }
  EXPECT_EQ(keys.size(), 16u);
  EXPECT_EQ(settings.size(), 8u);
}

TEST(CommandProtocol, MessagesEncodeAndDecode) {
  using namespace kd::protocol;
  EXPECT_EQ(ApplyModeParam(3), (3u << 16) + 2338u);
  EXPECT_EQ(ModeHotKeyParam(), 92u);
  EXPECT_EQ(SettingsNoticeParam(kNoticeExternalMode2), (12u << 16) + 2339u);
  EXPECT_EQ(kSettingsNoticeLParam, 2339);
  EXPECT_EQ(OsdModeNoticeParam(8), (8u << 16) + 108u);
  EXPECT_EQ(OsdStepNoticeParam(kStepNoticeQuoviOn), (3u << 16) + 202u);
  for (int mode = 1; mode <= 4; ++mode) {
    Command c = DecodeCommandParam(ApplyModeParam(mode));
    EXPECT_EQ(c.id, kCmdApplyMode);
    EXPECT_EQ(c.code, mode);
    EXPECT_EQ(SwitchModeNotice(mode), 2 + mode);
    EXPECT_EQ(ExternalModeNotice(mode), 10 + mode);
  }
  // Only the low 32 bits of wParam carry the command.
  Command c = DecodeCommandParam(static_cast<WPARAM>(0xFFFF00000000ull) | SettingsNoticeParam(kNoticeBoostStateChanged));
  EXPECT_EQ(c.id, kCmdSettingsNotice);
  EXPECT_EQ(c.code, kNoticeBoostStateChanged);
}

}  // namespace
