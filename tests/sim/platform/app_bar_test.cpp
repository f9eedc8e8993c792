// SHAppBarMessage through the seam: the taskbar's auto-hide state is the
// machine's, and the taskbar lies along the bottom of the simulated screen.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include "machine_profile.h"

namespace {

UINT_PTR GetState() {
  APPBARDATA abd{};
  abd.cbSize = sizeof(abd);
  return SHAppBarMessage(ABM_GETSTATE, &abd);
}

UINT_PTR SetState(LPARAM state) {
  APPBARDATA abd{};
  abd.cbSize = sizeof(abd);
  abd.lParam = state;
  return SHAppBarMessage(ABM_SETSTATE, &abd);
}

TEST(AppBar, AutoHideRoundTripsThroughTheMachine) {
  struct Case {
    const wchar_t* profile;
    LPARAM set;
    UINT_PTR state;
  };
  const Case cases[] = {
      // Windows 7's taskbar is always on top and does not report it.
      {sim::kDefaultProfile, ABS_AUTOHIDE, ABS_AUTOHIDE},
      {sim::kDefaultProfile, 0, 0},
      {sim::kDefaultProfile, ABS_ALWAYSONTOP, 0},
      {L"vista", ABS_AUTOHIDE | ABS_ALWAYSONTOP, ABS_AUTOHIDE | ABS_ALWAYSONTOP},
      {L"vista", ABS_AUTOHIDE, ABS_AUTOHIDE},
      {L"vista", 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    const UINT_PTR fresh = lstrcmpW(c.profile, L"vista") == 0 ? ABS_ALWAYSONTOP : 0;
    EXPECT_EQ(GetState(), fresh) << c.set;
    EXPECT_EQ(SetState(c.set), static_cast<UINT_PTR>(TRUE));
    EXPECT_EQ(GetState(), c.state) << c.set;
    EXPECT_EQ(sim::ReadMachineDword(L"Taskbar", L"AutoHide", 9), (c.set & ABS_AUTOHIDE) ? 1u : 0u);
  }
}

TEST(AppBar, TaskbarLiesAlongTheBottomOfTheScreen) {
  struct Case {
    const wchar_t* profile;
    DWORD autoHide;
    RECT rc;
  };
  const Case cases[] = {
      {sim::kDefaultProfile, 0, {0, 728, 1366, 768}},
      {sim::kDefaultProfile, 1, {0, 766, 1366, 806}},  // slid away, two pixels left showing
      {L"vista", 0, {0, 738, 1366, 768}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    ASSERT_TRUE(sim::WriteMachineDword(L"Taskbar", L"AutoHide", c.autoHide));
    APPBARDATA abd{};
    abd.cbSize = sizeof(abd);
    ASSERT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, &abd), static_cast<UINT_PTR>(TRUE));
    EXPECT_EQ(abd.uEdge, static_cast<UINT>(ABE_BOTTOM));
    EXPECT_TRUE(EqualRect(&abd.rc, &c.rc)) << abd.rc.left << "," << abd.rc.top << "," << abd.rc.right << ","
                                           << abd.rc.bottom;
  }
}

}  // namespace
