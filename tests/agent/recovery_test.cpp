// The user's settings survive the agent ending in the middle of its work:
// killed, or stopped with the rest by a power loss while the battery-saving
// desktop was applied. The next start and the next mode change bring the
// user's desktop back.
#include <gtest/gtest.h>
#include <windows.h>

#include "agent_fixture.h"
#include "config_file.h"
#include "display_modes.h"
#include "mode_table.h"
#include "power_events.h"
#include "process_helpers.h"
#include "registry_values.h"

namespace {

using agenttest::Entry;
using agenttest::kGenerous;
using agenttest::Mark;
using agenttest::DesktopWallpaper;
using agenttest::TaskbarAutoHidden;

bool IsDesktopApplied(const Entry& e) { return e.component == L"active-desktop" && e.event == L"apply"; }

class RecoveryTest : public agenttest::ModeAgentTest {
 protected:
  void TearDown() override {
    ModeAgentTest::TearDown();
    kd::reg::DeleteValue(kd::reg::kColorBits);
    kd::reg::DeleteValue(kd::reg::kHideTaskbar);
  }
};

TEST_F(RecoveryTest, TheBatterySavingDesktopCutShortComesBackToTheUsers) {
  enum class Cut { kAgentKilledWhileApplying, kPowerLossWhileApplied };
  const Cut cuts[] = {Cut::kAgentKilledWhileApplying, Cut::kPowerLossWhileApplied};
  const std::wstring userPicture = L"C:\\Users\\Public\\user.jpg";
  for (Cut cut : cuts) {
    SCOPED_TRACE(static_cast<int>(cut));
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    DeleteFileW(m_localConfig.c_str());
    DeleteFileW(kd::config::PrimaryConfigPath().c_str());
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", REG_SZ, userPicture.c_str(),
                    static_cast<DWORD>((userPicture.size() + 1) * sizeof(wchar_t)));
    kd::reg::DeleteValue(kd::reg::kColorBits);
    kd::reg::DeleteValue(kd::reg::kHideTaskbar);
    ASSERT_TRUE(sim::SetPowerSource({false, true, 60}));
    ASSERT_TRUE(MakeAllSchemes());
    ASSERT_TRUE(Activate(kd::modes::kModeEntertainment));
    Provisioned();
    Ini(L"BATTERYSAVING", L"DCDevice3", L"0");
    ASSERT_TRUE(Start());

    Mark mark = sim::journal::CurrentMark();
    ASSERT_TRUE(RequestMode(kd::modes::kModeBatterySaving));
    ASSERT_TRUE(sim::journal::WaitFor(mark, IsDesktopApplied, kGenerous));
    if (cut == Cut::kAgentKilledWhileApplying) {
      // At once, while the taskbar and the colours may still be changing.
      ASSERT_TRUE(TerminateProcess(m_agent.handle(), 1));
      ASSERT_TRUE(m_agent.WaitExit(kGenerous, nullptr));
    } else {
      ASSERT_TRUE(AgentIdle());
      testsupport::ChildProcess notebook;
      ASSERT_TRUE(notebook.Start(testsupport::BuildDirectory() + L"\\sim\\notebook\\notebook.exe", L"power-loss"));
      DWORD code = 1;
      ASSERT_TRUE(notebook.WaitExit(kGenerous * 2, &code));
      ASSERT_EQ(code, 0u);
      ASSERT_TRUE(m_agent.WaitExit(kGenerous, nullptr));
    }
    // What the user had is still kept (the desktop's keys in the all-users file).
    EXPECT_EQ(kd::config::ReadStringFrom(kd::config::PrimaryConfigPath(), L"Q5N", L"WALLPAPER", L""), userPicture);
    EXPECT_EQ(ReadIni(L"BATTERYSAVING", L"DCDevice3"), L"0");
    EXPECT_EQ(ReadIni(L"Q5N", L"INIT"), L"1");

    // The next start finds Battery Saving again; mains brings the user's
    // desktop back.
    mark = sim::journal::CurrentMark();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(AgentIdle());
    mark = sim::journal::CurrentMark();
    ASSERT_TRUE(RequestMode(kd::modes::kModeEntertainment));
    EXPECT_TRUE(WaitForActivation(mark, kd::modes::kModeEntertainment));
    EXPECT_TRUE(sim::journal::WaitFor(
        mark, [&](const Entry& e) { return IsDesktopApplied(e) && e.Get(L"wallpaper") == userPicture; }, kGenerous));
    ASSERT_TRUE(AgentIdle());
    EXPECT_EQ(DesktopWallpaper(), userPicture);
    EXPECT_FALSE(TaskbarAutoHidden());
    EXPECT_EQ(sim::ReadCurrentDisplayMode().bitsPerPel, 32u);
    ASSERT_TRUE(CloseAgent());
    ASSERT_TRUE(sim::SetPowerSource({true, true, 100}));
  }
}

}  // namespace
