#include "debug_log.h"

#include <gtest/gtest.h>

#include <string>

#include "registry_values.h"

namespace {

std::wstring Line(const kd::DebugLog& log, const wchar_t* text, int number) {
  wchar_t buf[256];
  log.Format(buf, 256, text, number);
  return buf;
}

TEST(DebugLog, EachUnitFormatsWithItsPrefixAndMinusOneDropsTheNumber) {
  struct Case {
    const kd::DebugLog* log;
    const wchar_t* text;
    int number;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {&kd::kAgentLog, L"wWinMain", kd::kNoNumber, L"Cellwarden: wWinMain"},
      {&kd::kAgentLog, L"ApplyMode", 3, L"Cellwarden: ApplyMode, 3"},
      {&kd::kAgentLog, L"error", -2, L"Cellwarden: error, -2"},
      {&kd::kSettingsLog, L"OnSave", 4, L"QuillonDlg: OnSave: 4"},
      {&kd::kVantorLog, L"SetOCStep", 2, L"vantor DLL: SetOCStep 2"},
      {&kd::kSuspendStateLog, L"policy", 0x1f, L"SuspendState: policy, 1f"},
      {&kd::kGenFuncLog, L"identify failed", kd::kNoNumber, L"CKGenFunc: identify failed"},
      {&kd::kGenFuncLog, L"error call generic function. Sub", 0x1c, L"CKGenFunc: error call generic function. Sub: 1c"},
      {&kd::kVgaNvLog, L"Physical GPU", 2, L"CVGAOC NV: Physical GPU, 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Line(*c.log, c.text, c.number), c.expected);
}

TEST(DebugLog, NarrowLinesUseTheSameFormats) {
  char buf[64];
  kd::kVgaNvNarrowLog.Format(buf, 64, "GPU name", kd::kNoNumber);
  EXPECT_STREQ(buf, "CVGAOC NV: GPU name");
  kd::kVgaNvNarrowLog.Format(buf, 64, "failed on GPU:", 1);
  EXPECT_STREQ(buf, "CVGAOC NV: failed on GPU:, 1");
}

TEST(DebugLog, LongTextIsCutToTheBuffer) {
  std::wstring text(500, L'x');
  wchar_t buf[64];
  kd::kAgentLog.Format(buf, 64, text.c_str(), kd::kNoNumber);
  EXPECT_EQ(std::wstring(buf).size(), 63u);
  EXPECT_EQ(std::wstring(buf).substr(0, 12), L"Cellwarden: ");
}

TEST(DebugLog, ShowDMsgIsReadOncePerProcess) {
  const bool first = kd::IsDebugOutputEnabled();
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, first ? 0 : 1));
  EXPECT_EQ(kd::ReadShowDMsg(), !first);
  EXPECT_EQ(kd::IsDebugOutputEnabled(), first);
  kd::reg::DeleteValue(kd::reg::kShowDMsg);
  EXPECT_FALSE(kd::ReadShowDMsg());
}

}  // namespace
