#include "language_choice.h"

#include <gtest/gtest.h>

namespace {

TEST(ChooseLanguageModule, ChineseScriptsShareOneModuleOthersGetTheirPrimaryLanguage) {
  struct Case {
    LANGID language;
    const wchar_t* file;  // nullptr: no module
    LANGID recorded;
  };
  const Case cases[] = {
      {0x0409, L"V0409.dll", 0x0409},  // English (US)
      {0x0809, L"V0409.dll", 0x0409},  // English (UK)
      {0x0C0A, L"V040a.dll", 0x040A},  // Spanish (modern sort)
      {0x0411, L"V0411.dll", 0x0411},  // Japanese
      {0x0404, L"V0404.dll", 0x0404},  // Chinese (Taiwan)
      {0x0C04, L"V0404.dll", 0x0404},  // Chinese (Hong Kong)
      {0x1404, L"V0404.dll", 0x0404},  // Chinese (Macao)
      {0x0804, L"V0804.dll", 0x0804},  // Chinese (PRC)
      {0x1004, L"V0804.dll", 0x0804},  // Chinese (Singapore)
      {0x7C04, nullptr, kd::kNoLanguage},  // Chinese (Traditional, neutral): English texts
      {0x0004, nullptr, kd::kNoLanguage},
  };
  for (const Case& c : cases) {
    const kd::LanguageChoice choice = kd::ChooseLanguageModule(L"C:\\Quillon", c.language);
    if (c.file == nullptr) {
      EXPECT_TRUE(choice.path.empty()) << std::hex << c.language;
    } else {
      EXPECT_EQ(choice.path, std::wstring(L"C:\\Quillon\\Lang\\") + c.file) << std::hex << c.language;
    }
    EXPECT_EQ(choice.recorded, c.recorded) << std::hex << c.language;
  }
}

}  // namespace
