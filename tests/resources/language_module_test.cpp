// The English language module of both flavours loads as a data file and
// carries the agent's texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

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

TEST(LanguageModule, BothFlavoursCarryTheAgentTexts) {
  for (const wchar_t* flavour : {L"retail", L"sim"}) {
    std::wstring path = BuildDir() + L"\\" + flavour + L"\\Lang\\V0409.dll";
    kd::UniqueHmodule module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(module) << "cannot load " << std::string(path.begin(), path.end());
    EXPECT_EQ(Load(module.get(), 104), L"Kindlemark Deriri");
    EXPECT_EQ(Load(module.get(), 107), L"Kindlemark Battery Saving");
    EXPECT_EQ(Load(module.get(), 269),
              L"You are now turning off Ostrel Technology. Please wait while the system returns to its normal state.");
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
