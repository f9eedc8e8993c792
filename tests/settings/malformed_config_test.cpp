// Quillon.exe beside the agent on a configuration file holding garbage, and
// given notices the agent never sends: it shows what the garbage stands for
// (the defaults), saves only sound values of the page shown, keeps every
// other key as it found it, and ignores codes out of range.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "agent_fixture.h"
#include "command_protocol.h"
#include "config_file.h"
#include "journal.h"
#include "machine_profile.h"
#include "mode_table.h"
#include "object_names.h"
#include "process_helpers.h"
#include "registry_values.h"
#include "resource.h"

namespace {

using agenttest::kGenerous;
using sim::journal::Mark;

template <typename Condition>
bool Eventually(Condition condition) {
  const ULONGLONG deadline = GetTickCount64() + kGenerous;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(50);
  }
}

std::string FileText(const std::wstring& path) {
  std::string text;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read);
  CloseHandle(file);
  return text;
}

class MalformedConfigTest : public agenttest::ModeAgentTest {
 protected:
  void SetUp() override {
    ModeAgentTest::SetUp();
    // Steps that change at once: the dialog shows its step lists.
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"OcType", 0));
    ASSERT_TRUE(sim::WriteMachineDword(L"Firmware", L"DcType", 0));
    Provisioned();
    ASSERT_TRUE(MakeAllSchemes());
    ASSERT_TRUE(Activate(kd::modes::kModeEntertainment));
    // The agent resets the stored steps at its start: the garbage comes
    // after it.
    ASSERT_TRUE(Start());
  }

  void TearDown() override {
    testsupport::CancelSettingsProgram(m_quillon, kGenerous);
    ModeAgentTest::TearDown();
  }

  void OpenQuillon() {
    m_dialog = testsupport::OpenSettingsProgram(m_quillon, kGenerous);
    ASSERT_NE(m_dialog, nullptr);
  }

  bool Idle() {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(m_dialog, WM_NULL, 0, 0, SMTO_NORMAL, kGenerous, &result) != 0;
  }

  // A click as a person makes it, through notebook ui.
  void Click(int id) {
    const testsupport::CapturedRun run = testsupport::RunCaptured(
        testsupport::BuildDirectory() + L"\\sim\\notebook\\notebook.exe",
        L"ui \"Kindlemark Deriri\" click " + std::to_wstring(id), kGenerous);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
  }

  int PressedMode() const {
    int pressed = 0;
    for (int mode = 1; mode <= 4; ++mode) {
      if ((SendMessageW(GetDlgItem(m_dialog, IDC_MODE1 + mode - 1), BM_GETSTATE, 0, 0) & BST_PUSHED) == 0) continue;
      if (pressed != 0) return 0;
      pressed = mode;
    }
    return pressed;
  }

  bool AppliedSince(Mark mark) { return !agenttest::FirmwareArgs(mark, L"SPGS").empty(); }

  testsupport::ChildProcess m_quillon;
  HWND m_dialog = nullptr;
};

TEST_F(MalformedConfigTest, SavingOverGarbageWritesOnlySoundValuesAndKeepsTheRest) {
  const std::wstring wallpaper = L"C:\\" + std::wstring(5000, L'w');
  Ini(L"Q5N", L"WALLPAPER", wallpaper.c_str());
  Ini(L"Q5N", L"Custom", L"keep me");
  Ini(L"Q5N", L"AUTOCLOCK", L"abc");
  Ini(L"Q5N", L"TURBO", L"zz");
  Ini(L"OTHER", L"k", L"v");
  Ini(L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"junk");
  Ini(L"ENTERTAINMENT", L"ACCPU", L"xyz");
  Ini(L"ENTERTAINMENT", L"DCCPU", L"abc");
  Ini(L"ENTERTAINMENT", L"DCDOWNCLOCK", L"4294967298");
  Ini(L"ENTERTAINMENT", L"DCDevice0", L"4294967296");
  Ini(L"ENTERTAINMENT", L"DCDevice3", L"");
  Ini(L"ENTERTAINMENT", L"DCDevice4", L"abc");
  Ini(L"ENTERTAINMENT", L"DCDevice5", L"0");
  Ini(L"ENTERTAINMENT", L"DCDevice6", L"-7");
  Ini(L"ENTERTAINMENT", L"ACDevice4", L"abc");
  OpenQuillon();
  EXPECT_EQ(PressedMode(), 2);
  Click(IDC_PAGE_BATTERY);
  const Mark mark = sim::journal::CurrentMark();
  Click(IDC_SAVE);
  ASSERT_TRUE(Eventually([&] { return AppliedSince(mark); }));
  ASSERT_TRUE(AgentIdle());

  struct Key {
    const wchar_t* section;
    const wchar_t* key;
    std::wstring value;
  };
  const Key expected[] = {
      // Written: what the page showed for the garbage.
      {L"ENTERTAINMENT", L"DCCPU", L"0"},
      {L"ENTERTAINMENT", L"DCDOWNCLOCK", L"0"},
      {L"Q5N", L"AUTOCLOCK", L"0"},
      {L"ENTERTAINMENT", L"DCDevice0", L"1"},
      {L"ENTERTAINMENT", L"DCDevice3", L"1"},
      {L"ENTERTAINMENT", L"DCDevice4", L"1"},
      {L"ENTERTAINMENT", L"DCDevice5", L"0"},
      {L"ENTERTAINMENT", L"DCDevice6", L"1"},
      {L"ENTERTAINMENT", L"DCDevice8", L"1"},
      {L"ENTERTAINMENT", L"DCDevice10", L"1"},
      // Not the page's: left as found.
      {L"ENTERTAINMENT", L"ACCPU", L"xyz"},
      {L"ENTERTAINMENT", L"ACDevice4", L"abc"},
      {L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"junk"},
      {L"Q5N", L"TURBO", L"zz"},
      {L"Q5N", L"Custom", L"keep me"},
      {L"OTHER", L"k", L"v"},
  };
  for (const Key& k : expected) {
    EXPECT_EQ(ReadIni(k.section, k.key), k.value) << std::string(k.key, k.key + wcslen(k.key));
  }
  EXPECT_EQ(kd::config::ReadStringFrom(m_localConfig, L"Q5N", L"WALLPAPER", L"", 6000), wallpaper);
}

// Codes the agent never sends reach the dialog as any program may post
// them: nothing is switched, applied or written, and the dialog answers.
TEST_F(MalformedConfigTest, AgentNoticesOutOfRangeAreIgnored) {
  OpenQuillon();
  ASSERT_EQ(PressedMode(), 2);
  const std::string fileBefore = FileText(m_localConfig);
  const Mark mark = sim::journal::CurrentMark();
  for (WORD code : {8, 9, 10, 15, 29, 31, 0x7FFF, 0xFFFF}) {
    for (LPARAM lParam : {kd::protocol::kSettingsNoticeLParam, LPARAM{0}, LPARAM{-1}}) {
      // Sent, so that each is handled before the checks.
      DWORD_PTR result = 0;
      EXPECT_NE(SendMessageTimeoutW(m_dialog, WM_COMMAND, kd::protocol::SettingsNoticeParam(code), lParam,
                                    SMTO_NORMAL, kGenerous, &result),
                0)
          << code;
    }
  }
  EXPECT_EQ(PressedMode(), 2);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(m_dialog, IDC_SAVE)));
  ASSERT_TRUE(AgentIdle());
  EXPECT_FALSE(AppliedSince(mark));
  EXPECT_EQ(FileText(m_localConfig), fileBefore);
  EXPECT_TRUE(m_quillon.IsRunning());
}

}  // namespace
