#include "language_module.h"

#include <gtest/gtest.h>

#include "machine_profile.h"
#include "process_helpers.h"

namespace {

TEST(LanguageModulePath, FollowsThePrimaryLanguageAndTheChineseCases) {
  struct Case {
    LANGID language;
    const wchar_t* file;  // nullptr: no module
  };
  const Case cases[] = {
      {0x0409, L"V0409.dll"},  // English (US)
      {0x0809, L"V0409.dll"},  // English (UK)
      {0x0407, L"V0407.dll"},  // German
      {0x0807, L"V0407.dll"},  // Swiss German
      {0x040C, L"V040c.dll"},  // French, lower-case hex
      {0x0411, L"V0411.dll"},  // Japanese
      {0x0404, L"V0404.dll"},  // Chinese (Taiwan)
      {0x0C04, L"V0404.dll"},  // Chinese (Hong Kong)
      {0x1404, L"V0404.dll"},  // Chinese (Macao)
      {0x0804, L"V0804.dll"},  // Chinese (PRC)
      {0x1004, L"V0804.dll"},  // Chinese (Singapore)
      {0x7C04, nullptr},       // other Chinese
      {0x0004, nullptr},
  };
  for (const Case& c : cases) {
    std::wstring path = agent::LanguageModulePath(L"C:\\Agent", c.language);
    if (c.file == nullptr) {
      EXPECT_TRUE(path.empty()) << std::hex << c.language;
    } else {
      EXPECT_EQ(path, std::wstring(L"C:\\Agent\\Lang\\") + c.file) << std::hex << c.language;
    }
  }
}

TEST(LanguageModule, MissingModuleFallsBackToTheOwnModule) {
  HMODULE own = GetModuleHandleW(nullptr);
  agent::LanguageModule module(own);
  EXPECT_EQ(module.Load(L"C:\\no\\such\\directory"), own);
  EXPECT_TRUE(module.IsOwnModule());
  module.Free();
  EXPECT_EQ(module.module(), own);
}

}  // namespace

namespace {

// A German user interface: the agent loads Lang\V0407.dll beside it, and
// falls back to its own strings when that module is missing.
TEST(LanguageModule, LoadsTheModuleOfTheMachinesUiLanguage) {
  ASSERT_TRUE(sim::ResetMachine(L"vista-german"));
  ASSERT_EQ(GetUserDefaultUILanguage(), 0x0407);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring dir = std::wstring(temp) + L"kd_lang_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  CreateDirectoryW((dir + L"\\Lang").c_str(), nullptr);

  HMODULE own = GetModuleHandleW(nullptr);
  agent::LanguageModule module(own);
  EXPECT_EQ(module.Load(dir), own);  // no V0407.dll yet

  const std::wstring english = testsupport::BuildDirectory() + L"\\sim\\Lang\\V0409.dll";
  ASSERT_TRUE(CopyFileW(english.c_str(), (dir + L"\\Lang\\V0407.dll").c_str(), FALSE));
  HMODULE loaded = module.Load(dir);
  EXPECT_NE(loaded, own);
  EXPECT_FALSE(module.IsOwnModule());
  EXPECT_EQ(module.LoadText(104), L"Kindlemark Deriri");
  module.Free();
  EXPECT_TRUE(module.IsOwnModule());

  DeleteFileW((dir + L"\\Lang\\V0407.dll").c_str());
  RemoveDirectoryW((dir + L"\\Lang").c_str());
  RemoveDirectoryW(dir.c_str());
  sim::ResetMachine(sim::kDefaultProfile);
}

}  // namespace
