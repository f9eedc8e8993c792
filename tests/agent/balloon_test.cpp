// The balloon of the agent window's notification icon: its text by the
// features the mode switched on and by Windows version, and its removal.
#include "balloon.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "agent_state.h"
#include "machine_profile.h"
#include "notify_icons.h"
#include "process_helpers.h"

namespace {

constexpr DWORD kGenerous = 30000;
constexpr UINT kBalloonIconId = 107;

class BalloonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window = CreateWindowExW(0, L"STATIC", L"agent", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    agent::AgentState& a = agent::Agent();
    a.window = m_window;
    // The English module beside the sim agent carries the texts.
    a.directory = testsupport::BuildDirectory() + L"\\sim";
  }
  void TearDown() override {
    agent::Agent().window = nullptr;
    DestroyWindow(m_window);
  }
  bool FindIcon(sim::NotifyIcon* found) {
    sim::NotifyIcon probe;
    probe.window = reinterpret_cast<ULONG_PTR>(m_window);
    probe.id = kBalloonIconId;
    return sim::FindNotifyIcon(probe, found);
  }

  HWND m_window = nullptr;
};

TEST_F(BalloonTest, NamesTheFeaturesSwitchedOnInTheWordsOfTheWindowsVersion) {
  const std::wstring intro = L"Kindlemark applied following features to save up battery";
  const std::wstring restore =
      L"You can restore system configurations by changing power plan or modifying settings in Kindlemark";
  struct Case {
    const wchar_t* profile;
    bool desktop;
    bool sidebar;
    std::wstring text;
  };
  const Case cases[] = {
      {sim::kDefaultProfile, true, false, intro + L"\n  - Battery Saving Desktop\n" + restore},
      {sim::kDefaultProfile, true, true, intro + L"\n  - Battery Saving Desktop\n  - Hide Gadget\n" + restore},
      {L"vista", false, true, intro + L"\n  - Deactivate Sidebar\n" + restore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    agent::ShowBalloon(c.desktop, c.sidebar);
    sim::NotifyIcon icon;
    ASSERT_TRUE(FindIcon(&icon));
    EXPECT_TRUE(icon.balloonShown);
    EXPECT_EQ(icon.balloonTitle, L"Kindlemark Deriri");
    EXPECT_EQ(icon.balloonText, c.text);
    EXPECT_EQ(icon.balloonFlags & NIIF_ICON_MASK, static_cast<DWORD>(NIIF_INFO));
  }
}

TEST_F(BalloonTest, TheIconGoesAfterTenSeconds) {
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  agent::ShowBalloon(true, false);
  sim::NotifyIcon icon;
  ASSERT_TRUE(FindIcon(&icon));
  const ULONGLONG deadline = GetTickCount64() + kGenerous;
  while (FindIcon(&icon) && GetTickCount64() < deadline) Sleep(200);
  EXPECT_FALSE(FindIcon(&icon));
}

TEST_F(BalloonTest, ASecondFeatureReportedWhileTheBalloonIsUpJoinsIt) {
  // Windows reports each feature setting on its own, one after the other.
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  agent::ShowBalloon(true, false);
  agent::ShowBalloon(false, true);
  sim::NotifyIcon icon;
  ASSERT_TRUE(FindIcon(&icon));
  EXPECT_NE(icon.balloonText.find(L"Battery Saving Desktop"), std::wstring::npos);
  EXPECT_NE(icon.balloonText.find(L"Hide Gadget"), std::wstring::npos);
  const ULONGLONG deadline = GetTickCount64() + kGenerous;
  while (FindIcon(&icon) && GetTickCount64() < deadline) Sleep(200);
  EXPECT_FALSE(FindIcon(&icon));
}

}  // namespace
