#include "config_file.h"
#include "process_helpers.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <userenv.h>

#include <algorithm>
#include <string>

namespace {

// A scratch directory with a primary file and a program directory.
class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    m_root = std::wstring(temp) + L"kd_config_" + std::to_wstring(GetCurrentProcessId());
    m_primaryDir = m_root + L"\\Q5N";
    m_programDir = m_root + L"\\program";
    CreateDirectoryW(m_root.c_str(), nullptr);
    CreateDirectoryW(m_primaryDir.c_str(), nullptr);
    CreateDirectoryW(m_programDir.c_str(), nullptr);
    m_primary = m_primaryDir + L"\\Q5N.INI";
  }
  void TearDown() override {
    DeleteFileW(m_primary.c_str());
    DeleteFileW((m_programDir + L"\\Q5N.INI").c_str());
    RemoveDirectoryW(m_primaryDir.c_str());
    RemoveDirectoryW(m_programDir.c_str());
    RemoveDirectoryW(m_root.c_str());
  }
  void WritePrimary(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, m_primary.c_str()));
  }

  std::wstring m_root, m_primaryDir, m_programDir, m_primary;
};

TEST_F(ConfigFileTest, LocationRuleFollowsInitOfThePrimaryFile) {
  struct Case {
    const wchar_t* init;  // nullptr: no key; L"<nofile>": no file at all
    bool usesPrimary;
  };
  const Case cases[] = {
      {L"<nofile>", false}, {nullptr, false}, {L"0", false}, {L"1", true}, {L"2", true},
  };
  for (const Case& c : cases) {
    DeleteFileW(m_primary.c_str());
    std::wstring label = c.init ? c.init : L"<nokey>";
    if (c.init == nullptr) {
      WritePrimary(L"Q5N", L"OTHER", L"5");
    } else if (std::wstring(c.init) != L"<nofile>") {
      WritePrimary(L"Q5N", L"INIT", c.init);
    }
    std::wstring path = kd::config::ResolveConfigPath(m_primary, m_programDir);
    std::wstring expected = c.usesPrimary ? m_primary : m_programDir + L"\\Q5N.INI";
    EXPECT_EQ(path, expected) << std::string(label.begin(), label.end());
  }
}

TEST_F(ConfigFileTest, InitInAnotherSectionDoesNotCount) {
  WritePrimary(L"HIGHPERFORMANCE", L"INIT", L"1");
  EXPECT_EQ(kd::config::ResolveConfigPath(m_primary, m_programDir), m_programDir + L"\\Q5N.INI");
}

TEST_F(ConfigFileTest, PrimaryPathIsUnderTheAllUsersProfile) {
  wchar_t dir[MAX_PATH];
  DWORD size = MAX_PATH;
  ASSERT_TRUE(GetAllUsersProfileDirectoryW(dir, &size));
  EXPECT_EQ(kd::config::PrimaryConfigPath(), std::wstring(dir) + L"\\Q5N\\Q5N.INI");
}

TEST_F(ConfigFileTest, ConfigPathIsDecidedOnceAndUsesTheProgramDirectory) {
  // Whatever this machine's primary file says, the path is one of the two
  // the rule allows and does not change within the process.
  const std::wstring& first = kd::config::ConfigPath();
  std::wstring programFile = kd::config::ProgramDirectory() + L"\\Q5N.INI";
  EXPECT_TRUE(first == kd::config::PrimaryConfigPath() || first == programFile);
  EXPECT_EQ(&first, &kd::config::ConfigPath());
  EXPECT_FALSE(kd::config::ProgramDirectory().empty());
  EXPECT_NE(kd::config::ProgramDirectory().back(), L'\\');
}

TEST_F(ConfigFileTest, MissingFileSectionOrKeyYieldsTheDefault) {
  std::wstring missing = m_root + L"\\absent.ini";
  EXPECT_EQ(kd::config::ReadIntFrom(missing, L"HIGHPERFORMANCE", L"ACCPU", -1), -1);
  EXPECT_EQ(kd::config::ReadIntFrom(missing, L"Q5N", L"INIT", 0), 0);
  WritePrimary(L"HIGHPERFORMANCE", L"DCCPU", L"2");
  EXPECT_EQ(kd::config::ReadIntFrom(m_primary, L"QUIETOFFICE", L"DCCPU", -1), -1);
  EXPECT_EQ(kd::config::ReadIntFrom(m_primary, L"HIGHPERFORMANCE", L"ACCPU", -1), -1);
  EXPECT_EQ(kd::config::ReadIntFrom(m_primary, L"HIGHPERFORMANCE", L"ACDevice3", kd::config::kDeviceDefault), 99);
  EXPECT_EQ(kd::config::ReadStringFrom(m_primary, L"Q5N", L"WALLPAPER", L""), L"");
}

TEST_F(ConfigFileTest, IntegersRoundTripAsDecimalTextIncludingNegatives) {
  const int values[] = {0, 1, 7, 3600, -1, -250};
  for (int v : values) {
    kd::config::WriteIntTo(m_primary, L"ENTERTAINMENT", L"SleepAfterAc", v);
    EXPECT_EQ(kd::config::ReadStringFrom(m_primary, L"ENTERTAINMENT", L"SleepAfterAc", L""), std::to_wstring(v));
    EXPECT_EQ(kd::config::ReadIntFrom(m_primary, L"ENTERTAINMENT", L"SleepAfterAc", 12345), v);
  }
}

// Whatever a person or a broken writer left in the file, an integer key is
// either decimal text within the range of int or absent: never a number a
// lenient parse makes of it (0 for a word, the wrapped value of a number
// beyond 32 bits).
TEST_F(ConfigFileTest, IntegerKeysThatAreNotDecimalTextReadAsTheDefault) {
  struct Case {
    std::wstring text;
    int expected;  // with the default 99
  };
  const Case cases[] = {
      {L"7", 7},
      {L"-1", -1},
      {L"+3", 3},
      {L"  12  ", 12},
      {L"2147483647", 2147483647},
      {L"-2147483648", -2147483647 - 1},
      {L"", 99},
      {L"abc", 99},
      {L"12abc", 99},
      {L"0x10", 99},
      {L"1.5", 99},
      {L"-", 99},
      {L"2147483648", 99},
      {L"-2147483649", 99},
      {L"4294967296", 99},
      {L"99999999999999999999", 99},
      {std::wstring(5000, L'7'), 99},
      {L"5" + std::wstring(100, L' ') + L"x", 99},
  };
  for (const Case& c : cases) {
    WritePrimary(L"ENTERTAINMENT", L"ACDevice3", c.text.c_str());
    EXPECT_EQ(kd::config::ReadIntFrom(m_primary, L"ENTERTAINMENT", L"ACDevice3", kd::config::kDeviceDefault),
              c.expected)
        << std::string(c.text.begin(), c.text.begin() + std::min<size_t>(c.text.size(), 40));
  }
}

TEST_F(ConfigFileTest, TextValuesKeepTheirCharacters) {
  const wchar_t* path = L"C:\\users\\Public\\Pictures\\H\u00e4user.jpg";
  kd::config::WriteStringTo(m_primary, L"Q5N", L"WALLPAPER", path);
  EXPECT_EQ(kd::config::ReadStringFrom(m_primary, L"Q5N", L"WALLPAPER", L""), path);
}

// The agent and the settings program write one file; writes made at the
// same moment from two processes must all be there afterwards.
TEST_F(ConfigFileTest, WritesFromTwoProcessesAtOnceAreAllKept) {
  struct Case {
    const wchar_t* sectionA;
    const wchar_t* sectionB;
  };
  const Case cases[] = {{L"Q5N", L"BATTERYSAVING"}, {L"Q5N", L"Q5N"}};
  constexpr int kKeys = 150;
  const std::wstring writer = testsupport::BuildDirectory() + L"\\tests\\ini_writer.exe";
  for (const Case& c : cases) {
    DeleteFileW(m_primary.c_str());
    // Something of the user's that neither writer touches.
    WritePrimary(L"QUIETOFFICE", L"SleepAfterDc", L"600");
    testsupport::ChildProcess a, b;
    ASSERT_TRUE(a.Start(writer, L"\"" + m_primary + L"\" " + c.sectionA + L" A " + std::to_wstring(kKeys)));
    ASSERT_TRUE(b.Start(writer, L"\"" + m_primary + L"\" " + c.sectionB + L" B " + std::to_wstring(kKeys)));
    DWORD codeA = 1, codeB = 1;
    ASSERT_TRUE(a.WaitExit(120000, &codeA));
    ASSERT_TRUE(b.WaitExit(120000, &codeB));
    ASSERT_EQ(codeA, 0u);
    ASSERT_EQ(codeB, 0u);
    int lost = 0;
    for (int i = 0; i < kKeys; ++i) {
      const std::wstring value = std::to_wstring(i * 7);
      lost += kd::config::ReadStringFrom(m_primary, c.sectionA, (L"A" + std::to_wstring(i)).c_str(), L"") != value;
      lost += kd::config::ReadStringFrom(m_primary, c.sectionB, (L"B" + std::to_wstring(i)).c_str(), L"") != value;
    }
    EXPECT_EQ(lost, 0) << "sections " << std::string(c.sectionA, c.sectionA + wcslen(c.sectionA)) << " and "
                       << std::string(c.sectionB, c.sectionB + wcslen(c.sectionB));
    EXPECT_EQ(kd::config::ReadStringFrom(m_primary, L"QUIETOFFICE", L"SleepAfterDc", L""), L"600");
  }
}

TEST(ConfigKeys, PerIndexKeyNames) {
  EXPECT_EQ(kd::config::CpuLevelKey(true, 0), L"ACCPU0");
  EXPECT_EQ(kd::config::CpuLevelKey(false, 3), L"DCCPU3");
  EXPECT_EQ(kd::config::DeviceKey(true, 11), L"ACDevice11");
  EXPECT_EQ(kd::config::DeviceKey(false, 0), L"DCDevice0");
}

}  // namespace
