// The English language module of both flavours loads as a data file and
// carries the texts of the agent and of the settings program.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>

#include "../../shared/unique_handle.h"

namespace {

std::wstring BuildDir() {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe);
  path.resize(path.find_last_of(L'\\'));  // build\tests
  path.resize(path.find_last_of(L'\\'));  // build
  return path;
}

std::wstring Load(HMODULE module, UINT id) {
  const wchar_t* text = nullptr;
  int len = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  return len > 0 ? std::wstring(text, len) : std::wstring();
}

const char* const kFlavours[] = {"retail", "sim"};

kd::UniqueHmodule LoadFlavour(const std::string& flavour) {
  std::wstring path = BuildDir() + L"\\" + std::wstring(flavour.begin(), flavour.end()) + L"\\Lang\\V0409.dll";
  return kd::UniqueHmodule(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

// The agent's and the settings program's tables share string blocks (ids
// 208-223 and 256-271 come from both scripts), so the edges of those blocks,
// the texts both programs use, non-ASCII characters, doubled quotes and
// trailing blanks are where a table goes wrong.
struct Text {
  UINT id;
  const wchar_t* text;
};
const Text kTexts[] = {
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
    kd::UniqueHmodule module = LoadFlavour(flavour);
    ASSERT_TRUE(module) << flavour << ": " << GetLastError();
    for (const Text& t : kTexts) {
      EXPECT_EQ(Load(module.get(), t.id), t.text) << flavour << ", string " << t.id;
    }
  }
}

TEST(LanguageModule, CarriesEveryIdTheSettingsProgramLoads) {
  const std::pair<UINT, UINT> kRanges[] = {{131, 181}, {191, 191}, {203, 203}, {217, 221},
                                           {230, 254}, {256, 256}, {264, 271}};
  for (const char* flavour : kFlavours) {
    kd::UniqueHmodule module = LoadFlavour(flavour);
    ASSERT_TRUE(module) << flavour << ": " << GetLastError();
    for (const auto& range : kRanges) {
      for (UINT id = range.first; id <= range.second; ++id) {
        EXPECT_FALSE(Load(module.get(), id).empty()) << flavour << ", string " << id;
      }
    }
  }
}

TEST(LanguageModule, ResourceOnlyModuleAlsoLoadsAsAnImage) {
  // The agent's language rule may map the module normally; a module without
  // an entry point must still load and free cleanly.
  std::wstring path = BuildDir() + L"\\sim\\Lang\\V0409.dll";
  kd::UniqueHmodule module(LoadLibraryW(path.c_str()));
  ASSERT_TRUE(module) << GetLastError();
  EXPECT_EQ(Load(module.get(), 103), L"Cellwarden");
}

}  // namespace
