// Debug output of every process of the machine lands in the debug journal.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "debug_journal.h"
#include "helper_process.h"
#include "machine_profile.h"

namespace {

using sim::debug_journal::Line;

TEST(DebugOutput, WideAndNarrowTextIsJournalledAsWritten) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  const sim::debug_journal::Mark mark = sim::debug_journal::CurrentMark();
  OutputDebugStringW(L"Cellwarden: hot key, 92");
  OutputDebugStringW(L"tab\there 100% \u00e4\r\n");
  OutputDebugStringA("CVGAOC NV: GPU 0");
  OutputDebugStringW(L"");
  OutputDebugStringA(nullptr);
  const std::vector<Line> lines = sim::debug_journal::ReadSince(mark);
  ASSERT_EQ(lines.size(), 5u);
  const std::wstring expected[] = {L"Cellwarden: hot key, 92", L"tab\there 100% \u00e4\r\n", L"CVGAOC NV: GPU 0", L"",
                                   L""};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].text, expected[i]);
    EXPECT_EQ(lines[i].pid, GetCurrentProcessId());
    EXPECT_EQ(lines[i].process, L"sim_system_tests.exe");
    EXPECT_EQ(lines[i].time.size(), 23u);
  }
}

TEST(DebugOutput, TheLastErrorIsLeftAlone) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  OutputDebugStringW(L"keeps the error");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(DebugOutput, AnotherProcessesLinesCarryItsNameAndAResetClearsThem) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  kd::UniqueHandle helper = sim_test::StartHelper(L"debug \"QuillonDlg: Save\"");
  ASSERT_TRUE(helper);
  Line line;
  ASSERT_TRUE(sim::debug_journal::WaitFor(
      0, [](const Line& l) { return l.text == L"QuillonDlg: Save"; }, 20000, &line));
  EXPECT_EQ(line.process, L"sim_platform_helper.exe");
  EXPECT_EQ(line.pid, GetProcessId(helper.get()));
  EXPECT_EQ(sim_test::WaitForExit(helper.get(), 20000), 0u);

  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  EXPECT_TRUE(sim::debug_journal::ReadAll().empty());
}

}  // namespace
