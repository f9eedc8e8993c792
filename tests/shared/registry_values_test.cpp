#include "registry_values.h"

#include <gtest/gtest.h>

#include "unique_handle.h"

namespace {

using kd::reg::Value;

// Starts and ends with no VELK keys so each case sees only its own values.
class RegistryValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VELK");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\VELK");
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key) == ERROR_SUCCESS) {
      RegDeleteTreeW(key, L"VELK");
      RegCloseKey(key);
    }
  }
};

TEST_F(RegistryValuesTest, AbsentKeyAndAbsentValueReadAsAbsent) {
  EXPECT_FALSE(kd::reg::ReadDword(kd::reg::kShowDMsg).has_value());
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kOcByHotKey, 1));
  EXPECT_FALSE(kd::reg::ReadDword(kd::reg::kShowDMsg).has_value());
  EXPECT_EQ(kd::reg::ReadDword(kd::reg::kOcByHotKey).value_or(0), 1u);
}

TEST_F(RegistryValuesTest, BothSpellingsOfTheKeyReachTheSameValues) {
  const Value lower{HKEY_LOCAL_MACHINE, kd::reg::kRareroKey, L"DontShowZenthraMsg"};
  ASSERT_TRUE(kd::reg::WriteDword(lower, 1));
  EXPECT_TRUE(kd::reg::IsExactlyOne(kd::reg::kDontShowZenthraMsg));  // upper-case spelling
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kDontShowZenthraMsg, 0));
  EXPECT_EQ(kd::reg::ReadDword(lower).value_or(99), 0u);
  EXPECT_TRUE(kd::reg::DeleteValue(lower));
  EXPECT_FALSE(kd::reg::ReadDword(kd::reg::kDontShowZenthraMsg).has_value());
}

TEST_F(RegistryValuesTest, OnlyExactlyOneCountsForTheDontShowValues) {
  struct Case {
    bool present;
    DWORD data;
    bool one;
  };
  const Case cases[] = {{false, 0, false}, {true, 0, false}, {true, 1, true}, {true, 2, false}, {true, 0xFFFFFFFF, false}};
  for (const Case& c : cases) {
    kd::reg::DeleteValue(kd::reg::kDontShowRareroMsg);
    if (c.present) {
      ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kDontShowRareroMsg, c.data));
    }
    EXPECT_EQ(kd::reg::IsExactlyOne(kd::reg::kDontShowRareroMsg), c.one) << c.data;
  }
}

TEST_F(RegistryValuesTest, ValueOfAnotherTypeReadsAsAbsent) {
  ASSERT_TRUE(kd::reg::WriteString(kd::reg::kBootDelay, L"5"));
  EXPECT_FALSE(kd::reg::ReadDword(kd::reg::kBootDelay).has_value());
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kBootDelay, 5));
  EXPECT_EQ(kd::reg::ReadDword(kd::reg::kBootDelay).value_or(0), 5u);
}

TEST_F(RegistryValuesTest, UserValuesLiveUnderTheCurrentUser) {
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kInformBiosWhenResumed, 1));
  const Value machine{HKEY_LOCAL_MACHINE, kd::reg::kRareroKeyUpper, L"InformBIOSWhenResumed"};
  EXPECT_FALSE(kd::reg::ReadDword(machine).has_value());
  EXPECT_TRUE(kd::reg::DeleteValue(kd::reg::kInformBiosWhenResumed));
  EXPECT_FALSE(kd::reg::ReadDword(kd::reg::kInformBiosWhenResumed).has_value());
  EXPECT_FALSE(kd::reg::DeleteValue(kd::reg::kInformBiosWhenResumed));
}

TEST_F(RegistryValuesTest, NoticeVersionIsReadFromThe32BitViewAndLimitedTo32Bytes) {
  ASSERT_TRUE(kd::reg::WriteString(kd::reg::kRarove2Version, L"7.0.12"));
  EXPECT_EQ(kd::reg::ReadString(kd::reg::kRarove2Version, kd::reg::kRarove2MaxBytes).value_or(L""), L"7.0.12");

  const Value nativeView{HKEY_LOCAL_MACHINE, kd::reg::kRarove2Key, L"RAROVE2"};
  EXPECT_FALSE(kd::reg::ReadString(nativeView).has_value());

  // 16 characters and the terminator need 34 bytes: too long to read.
  ASSERT_TRUE(kd::reg::WriteString(kd::reg::kRarove2Version, L"1234567890.12345"));
  EXPECT_FALSE(kd::reg::ReadString(kd::reg::kRarove2Version, kd::reg::kRarove2MaxBytes).has_value());
}

TEST_F(RegistryValuesTest, ExpandStringsAndBinaryValuesRoundTrip) {
  const Value flyout{HKEY_CURRENT_USER, L"SOFTWARE\\VELK\\Flyout", L"381b4222-f694-41f0-9685-ff5bb260df2e"};
  ASSERT_TRUE(kd::reg::WriteString(flyout, L"512a6ac6-efc1-4441-85c9-cccf29b69cd2", REG_EXPAND_SZ));
  EXPECT_EQ(kd::reg::ReadString(flyout).value_or(L""), L"512a6ac6-efc1-4441-85c9-cccf29b69cd2");

  const Value policy{HKEY_CURRENT_USER, L"SOFTWARE\\VELK\\Policy", L"SystemPowerPolicy"};
  std::vector<BYTE> data(kd::reg::kSystemPowerPolicySize);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7);
  ASSERT_TRUE(kd::reg::WriteBinary(policy, data));
  EXPECT_EQ(kd::reg::ReadBinary(policy, kd::reg::kSystemPowerPolicySize).value_or(std::vector<BYTE>()), data);
  // A stored policy of another size is not Windows' structure.
  data.pop_back();
  ASSERT_TRUE(kd::reg::WriteBinary(policy, data));
  EXPECT_FALSE(kd::reg::ReadBinary(policy, kd::reg::kSystemPowerPolicySize).has_value());
}

}  // namespace
