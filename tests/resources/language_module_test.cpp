// The language modules of both flavours load as data files and carry the
// texts of the agent and of the settings program, every one of them with
// exactly the ids of the English module.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <utility>

#include "language_modules.h"

namespace {

using langtest::Text;

const char* const kFlavours[] = {"retail", "sim"};

// The agent's and the settings program's tables share string blocks (ids
// 208-223 and 256-271 come from both scripts), so the edges of those blocks,
// the texts both programs use, non-ASCII characters, doubled quotes and
// trailing blanks are where a table goes wrong.
struct Expected {
  UINT id;
  const wchar_t* text;
};
const Expected kTexts[] = {
    {104, L"Kindlemark Deriri"},
    {107, L"Kindlemark Battery Saving"},
    {131, L"1 minute"},
    {146, L"Never"},
    {148, L"available (plugged in, charging)"},
    {153, L"Moderate battery saving "},
    {181, L"Save"},
    {191, L"AC online"},
    {203, L"available (plugged in, not charging)"},
    {217, L"Advanced settings"},
    {218, L"Battery Saving Desktop"},
    {221, L"Hide Desktop Icons"},
    {230, L"Turbo mode"},
    {231, L"Off"},
    {234, L"Off"},
    {238, L"Enable/Disable device"},
    {251, L"WiMax"},
    {254, L"Auto"},
    {256, L"VELK Zenthra Technology is applying the necessary enhancements to boost your system\u2019s computing "
          L"performance. You must restart your system for the boost to take effect. Click OK to restart now."},
    {262, L"Click \"Yes\" to switch mode now."},
    {265, L"Hide Gadget"},
    {268, L"VELK Ostrel Technology is applying the necessary enhancements to save more battery power. Please wait "
          L"a few seconds for the enhancements to take effect. "},
    {269, L"You are now turning off Ostrel Technology. Please wait while the system returns to its normal state."},
    {270, L"VELK Ostrel Technology is applying the necessary enhancements to save more battery power. Click OK to "
          L"restart now."},
    {271, L"You are now turning off Ostrel Technology. You must restart the system to return to normal state. "
          L"Click OK to restart now."},
};

TEST(LanguageModule, BothFlavoursCarryTheTexts) {
  for (const char* flavour : kFlavours) {
    kd::UniqueHmodule module = langtest::LoadModule(flavour, 0x0409);
    ASSERT_TRUE(module) << flavour << ": " << GetLastError();
    for (const Expected& t : kTexts) {
      EXPECT_EQ(Text(module.get(), t.id), t.text) << flavour << ", string " << t.id;
    }
  }
}

TEST(LanguageModule, CarriesEveryIdTheSettingsProgramLoads) {
  const std::pair<UINT, UINT> kRanges[] = {{131, 181}, {191, 191}, {203, 203}, {217, 221},
                                           {230, 254}, {256, 256}, {264, 271}};
  for (const char* flavour : kFlavours) {
    kd::UniqueHmodule module = langtest::LoadModule(flavour, 0x0409);
    ASSERT_TRUE(module) << flavour << ": " << GetLastError();
    for (const auto& range : kRanges) {
      for (UINT id = range.first; id <= range.second; ++id) {
        EXPECT_FALSE(Text(module.get(), id).empty()) << flavour << ", string " << id;
      }
    }
  }
}

TEST(LanguageModule, ResourceOnlyModuleAlsoLoadsAsAnImage) {
  // The agent's language rule may map the module normally; a module without
  // an entry point must still load and free cleanly.
  kd::UniqueHmodule module(LoadLibraryW(langtest::ModulePath("sim", 0x0409).c_str()));
  ASSERT_TRUE(module) << GetLastError();
  EXPECT_EQ(Text(module.get(), 103), L"Cellwarden");
}

// The English module is the list of ids: a module that lacks one shows the
// programs an empty text, one that has more carries a text nobody asked for.
// Each module stores its table under its own language only.
TEST(LanguageModules, EachCarriesExactlyTheIdsOfTheEnglishModuleInItsLanguage) {
  for (const char* flavour : kFlavours) {
    kd::UniqueHmodule englishModule = langtest::LoadModule(flavour, 0x0409);
    ASSERT_TRUE(englishModule) << flavour;
    const langtest::StringTable english = langtest::ReadStringTable(englishModule.get());
    ASSERT_GT(english.texts.size(), 100u) << flavour;
    for (const langtest::ModuleInfo& info : langtest::Modules()) {
      SCOPED_TRACE(std::string(flavour) + ", " + info.name);
      kd::UniqueHmodule module = langtest::LoadModule(flavour, info.language);
      ASSERT_TRUE(module) << GetLastError();
      const langtest::StringTable table = langtest::ReadStringTable(module.get());
      for (const auto& entry : english.texts) {
        EXPECT_EQ(table.texts.count(entry.first), 1u) << "missing string " << entry.first;
      }
      for (const auto& entry : table.texts) {
        EXPECT_EQ(english.texts.count(entry.first), 1u) << "extra string " << entry.first;
      }
      EXPECT_EQ(table.languages, std::set<LANGID>{info.language});
    }
  }
}

// Names the programs and Windows rely on stay as they are; the scheme names
// keep the product's name and are translated.
TEST(LanguageModules, NamesStayAndSchemeNamesAreTranslated) {
  kd::UniqueHmodule english = langtest::LoadModule("sim", 0x0409);
  ASSERT_TRUE(english);
  for (const langtest::ModuleInfo& info : langtest::Modules()) {
    SCOPED_TRACE(info.name);
    kd::UniqueHmodule module = langtest::LoadModule("sim", info.language);
    ASSERT_TRUE(module);
    for (UINT id : {103u, 104u, 109u}) {
      EXPECT_EQ(Text(module.get(), id), Text(english.get(), id)) << "string " << id;
    }
    std::set<std::wstring> names;
    for (UINT id = 105; id <= 108; ++id) {
      const std::wstring name = Text(module.get(), id);
      EXPECT_EQ(name.rfind(L"Kindlemark ", 0), 0u) << "string " << id;
      if (info.language != 0x0409) {
        EXPECT_NE(name, Text(english.get(), id)) << "string " << id;
      }
      names.insert(name);
    }
    EXPECT_EQ(names.size(), 4u);
  }
}

// The agent takes at most 100 characters of a scheme name and of each piece
// of the balloon, and the balloon holds 255 characters in all.
TEST(LanguageModules, TextsFitTheAgentsBuffers) {
  for (const langtest::ModuleInfo& info : langtest::Modules()) {
    SCOPED_TRACE(info.name);
    kd::UniqueHmodule module = langtest::LoadModule("sim", info.language);
    ASSERT_TRUE(module);
    for (UINT id : {105u, 106u, 107u, 108u, 218u, 219u, 225u, 228u, 265u}) {
      EXPECT_LE(Text(module.get(), id).size(), 100u) << "string " << id;
    }
    for (UINT sidebar : {219u, 265u}) {
      const std::wstring balloon = Text(module.get(), 225) + L"\n  - " + Text(module.get(), 218) + L"\n  - " +
                                   Text(module.get(), sidebar) + L"\n" + Text(module.get(), 228);
      EXPECT_LE(balloon.size(), 255u) << "with string " << sidebar;
    }
  }
}

}  // namespace
