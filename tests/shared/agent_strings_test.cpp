// The agent's string table compiles with its exact texts, including the
// characters outside ASCII and the trailing blank of 268.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "string_ids.h"

namespace {

std::wstring Load(UINT id) {
  const wchar_t* text = nullptr;
  int len = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
  return len > 0 ? std::wstring(text, len) : std::wstring();
}

TEST(AgentStrings, TextsAreExact) {
  struct Case {
    UINT id;
    const wchar_t* text;
  };
  const Case cases[] = {
      {103, L"Cellwarden"},
      {109, L"CELLWARDEN"},
      {104, L"Kindlemark Deriri"},
      {105, L"Kindlemark High Performance"},
      {106, L"Kindlemark Entertainment"},
      {107, L"Kindlemark Battery Saving"},
      {108, L"Kindlemark Quiet Office"},
      {110, L"High Performance Mode"},
      {113, L"Quiet Office Mode"},
      {218, L"Battery Saving Desktop"},
      {219, L"Deactivate Sidebar"},
      {220, L"Presentation Mode"},
      {221, L"Hide Desktop Icons"},
      {262, L"Click \"Yes\" to switch mode now."},
      {265, L"Hide Gadget"},
      {264, L"VELK Zenthra Technology is applying the necessary enhancements to boost your system\u2019s computing "
            L"performance. Please wait a few seconds for the boost to take effect."},
      {268, L"VELK Ostrel Technology is applying the necessary enhancements to save more battery power. Please "
            L"wait a few seconds for the enhancements to take effect. "},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.id), c.text) << c.id;
}

TEST(AgentStrings, EveryIdOfTheTableIsPresent) {
  for (UINT id = 103; id <= 113; ++id) EXPECT_FALSE(Load(id).empty()) << id;
  for (UINT id = 218; id <= 229; ++id) EXPECT_FALSE(Load(id).empty()) << id;
  EXPECT_FALSE(Load(256).empty());
  for (UINT id = 258; id <= 269; ++id) EXPECT_FALSE(Load(id).empty()) << id;
  EXPECT_TRUE(Load(257).empty());
}

}  // namespace
