// The running agent carries the DPST, Sidebar, quiet and presentation
// features out as the mode's scheme asks and back when the mode changes.
#include <gtest/gtest.h>
#include <windows.h>

#include <shlobj.h>

#include "agent_fixture.h"
#include "firmware_values.h"
#include "mode_table.h"
#include "power_events.h"
#include "process_helpers.h"

namespace {

using agenttest::Entry;
using agenttest::kGenerous;
using agenttest::Mark;

constexpr wchar_t kSidebarClass[] = L"SideBar_HTMLHostWindow";

std::wstring SidebarProgram() {
  wchar_t programFiles[MAX_PATH] = L"";
  ::SHGetSpecialFolderPathW(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE);
  return std::wstring(programFiles) + L"\\Windows Sidebar\\sidebar.exe";
}

bool WaitForEvent(Mark mark, const wchar_t* component, const wchar_t* event, const wchar_t* key,
                  const wchar_t* value) {
  return sim::journal::WaitFor(
      mark,
      [&](const Entry& e) { return e.component == component && e.event == event && e.Get(key) == value; },
      kGenerous);
}

bool WaitForQuietMode(DWORD expected) {
  const DWORD start = ::GetTickCount();
  while (sim::ReadMachineDword(SIM_FW_SECTION, SIM_FW_QUIET_MODE, 0) != expected) {
    if (::GetTickCount() - start >= kGenerous) return false;
    ::Sleep(50);
  }
  return true;
}

class CustomFeaturesTest : public agenttest::ModeAgentTest {
 protected:
  void TearDown() override {
    if (HWND sidebar = ::FindWindowW(kSidebarClass, nullptr)) ::PostMessageW(sidebar, WM_CLOSE, 0, 0);
    EXPECT_TRUE(testsupport::WaitForNoWindow(kSidebarClass, nullptr, kGenerous));
    ModeAgentTest::TearDown();
  }
};

TEST_F(CustomFeaturesTest, BatterySavingOnBatteryHidesTheSidebarAndSwitchesDpstQuietOfficeTurnsThemBack) {
  ASSERT_TRUE(sim::SetPowerSource({false, true, 60}));
  ASSERT_TRUE(MakeAllSchemes());
  Provisioned();
  ASSERT_TRUE(Activate(kd::modes::kModeEntertainment));
  testsupport::ChildProcess sidebar;
  ASSERT_TRUE(sidebar.Start(SidebarProgram(), L""));
  ASSERT_NE(testsupport::WaitForWindow(kSidebarClass, nullptr, kGenerous), nullptr);
  ASSERT_TRUE(Start());

  Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(RequestMode(kd::modes::kModeBatterySaving));
  EXPECT_TRUE(WaitForEvent(mark, L"glimwick", L"dpst", L"arguments", L"/EnableDPST"));
  EXPECT_TRUE(WaitForEvent(mark, L"sidebar", L"close", L"window", L"GadgetHost"));

  mark = sim::journal::CurrentMark();
  ASSERT_TRUE(RequestMode(kd::modes::kModeQuietOffice));
  EXPECT_TRUE(WaitForEvent(mark, L"glimwick", L"dpst", L"arguments", L"/DisableDPST"));
  EXPECT_TRUE(WaitForEvent(mark, L"task-scheduler", L"start", L"task", L"Q5N Sidebar"));
  EXPECT_NE(testsupport::WaitForWindow(kSidebarClass, nullptr, kGenerous), nullptr);
  EXPECT_TRUE(WaitForQuietMode(1));

  ASSERT_TRUE(RequestMode(kd::modes::kModeEntertainment));
  EXPECT_TRUE(WaitForQuietMode(0));
}

}  // namespace
