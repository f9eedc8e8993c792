// Shell_NotifyIconW through the seam: icons and balloons become machine
// state, with Windows' answers for duplicates, missing icons and versions.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "notify_icons.h"
#include "unique_handle.h"

namespace {

constexpr UINT kCallback = WM_APP + 7;

class NotifyIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    m_window.reset(CreateWindowW(L"STATIC", L"owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(m_window);
  }

  NOTIFYICONDATAW Data(UINT id, UINT flags) const {
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof(d);
    d.hWnd = m_window.get();
    d.uID = id;
    d.uFlags = flags;
    return d;
  }

  // The callbacks the tray posted to the owner window.
  std::vector<MSG> TakeCallbacks() const {
    std::vector<MSG> got;
    MSG msg;
    while (PeekMessageW(&msg, m_window.get(), kCallback, kCallback, PM_REMOVE)) got.push_back(msg);
    return got;
  }

  kd::UniqueHwnd m_window;
};

TEST_F(NotifyIconTest, RequestsAnswerAsTheTrayDoes) {
  struct Step {
    DWORD message;
    UINT id;
    UINT version;
    BOOL result;
    size_t iconsAfter;
  };
  const Step steps[] = {
      {NIM_ADD, 107, 0, TRUE, 1},
      {NIM_ADD, 107, 0, FALSE, 1},  // duplicate
      {NIM_ADD, 108, 0, TRUE, 2},
      {NIM_MODIFY, 109, 0, FALSE, 2},  // missing
      {NIM_MODIFY, 107, 0, TRUE, 2},
      {NIM_SETVERSION, 107, NOTIFYICON_VERSION_4, TRUE, 2},
      {NIM_SETVERSION, 107, 9, FALSE, 2},  // unknown version
      {NIM_SETVERSION, 109, NOTIFYICON_VERSION, FALSE, 2},
      {NIM_SETFOCUS, 108, 0, TRUE, 2},
      {NIM_DELETE, 109, 0, FALSE, 2},
      {NIM_DELETE, 107, 0, TRUE, 1},
      {NIM_DELETE, 107, 0, FALSE, 1},
      {0x42, 108, 0, FALSE, 1},  // unknown message
  };
  for (const Step& s : steps) {
    NOTIFYICONDATAW d = Data(s.id, NIF_ICON | NIF_TIP);
    d.hIcon = LoadIconW(nullptr, IDI_INFORMATION);
    lstrcpyW(d.szTip, L"Kindlemark Deriri");
    d.uVersion = s.version;
    EXPECT_EQ(Shell_NotifyIconW(s.message, &d), s.result) << s.message << " " << s.id;
    EXPECT_EQ(sim::ReadNotifyIcons().size(), s.iconsAfter) << s.message << " " << s.id;
  }
  std::vector<sim::NotifyIcon> left = sim::ReadNotifyIcons();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].id, 108u);
  EXPECT_EQ(left[0].window, reinterpret_cast<ULONG_PTR>(m_window.get()));
  EXPECT_EQ(left[0].tip, L"Kindlemark Deriri");
  EXPECT_EQ(left[0].ownerPid, GetCurrentProcessId());
}

TEST_F(NotifyIconTest, BalloonIsMachineStateAndJournalled) {
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  NOTIFYICONDATAW d = Data(107, NIF_ICON | NIF_INFO);
  d.hIcon = LoadIconW(nullptr, IDI_INFORMATION);
  lstrcpyW(d.szInfoTitle, L"Kindlemark Deriri");
  lstrcpyW(d.szInfo, L"Battery saving:\n  - dark wallpaper");
  d.dwInfoFlags = NIIF_INFO;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));

  std::vector<sim::NotifyIcon> icons = sim::ReadNotifyIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_TRUE(icons[0].balloonShown);
  EXPECT_EQ(icons[0].balloonTitle, L"Kindlemark Deriri");
  EXPECT_EQ(icons[0].balloonText, L"Battery saving:\n  - dark wallpaper");
  EXPECT_EQ(icons[0].balloonFlags, static_cast<DWORD>(NIIF_INFO));

  sim::journal::Entry balloon;
  ASSERT_TRUE(sim::journal::WaitFor(
      mark, [](const sim::journal::Entry& e) { return e.component == L"shell" && e.event == L"balloon"; }, 5000,
      &balloon));
  EXPECT_EQ(balloon.Get(L"id"), L"107");
  EXPECT_EQ(balloon.Get(L"text"), L"Battery saving:\n  - dark wallpaper");

  // An empty text takes the balloon down and leaves the icon.
  d.uFlags = NIF_INFO;
  d.szInfo[0] = L'\0';
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
  icons = sim::ReadNotifyIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_FALSE(icons[0].balloonShown);
}

TEST_F(NotifyIconTest, OwnerHearsOfItsBalloonInTheShapeOfItsVersion) {
  struct Case {
    UINT version;
    WPARAM showWParam;
    LPARAM showLParam;
  };
  const Case cases[] = {
      {0, 5, NIN_BALLOONSHOW},
      {NOTIFYICON_VERSION_4, 0, MAKELPARAM(NIN_BALLOONSHOW, 5)},
  };
  for (const Case& c : cases) {
    NOTIFYICONDATAW d = Data(5, NIF_MESSAGE);
    d.uCallbackMessage = kCallback;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    d.uVersion = c.version;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &d));
    d.uFlags = NIF_INFO;
    lstrcpyW(d.szInfo, L"text");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    std::vector<MSG> got = TakeCallbacks();
    ASSERT_EQ(got.size(), 1u) << c.version;
    EXPECT_EQ(got[0].wParam, c.showWParam);
    EXPECT_EQ(got[0].lParam, c.showLParam);
    // Deleting the icon takes its balloon with it.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
    got = TakeCallbacks();
    ASSERT_EQ(got.size(), 1u) << c.version;
    EXPECT_EQ(c.version >= NOTIFYICON_VERSION_4 ? LOWORD(got[0].lParam) : got[0].lParam, NIN_BALLOONHIDE);
  }
}

TEST_F(NotifyIconTest, IconAddedWithAGuidIsKnownByItAlone) {
  const GUID guid = {0x1213bef9, 0x7704, 0x4757, {0x8e, 0x4d, 0xb5, 0xf3, 0x5a, 0xc4, 0xda, 0x9b}};
  NOTIFYICONDATAW d = Data(1, NIF_GUID | NIF_TIP);
  d.guidItem = guid;
  lstrcpyW(d.szTip, L"first");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
  d.uID = 2;  // a different id names the same icon
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d));
  lstrcpyW(d.szTip, L"second");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
  std::vector<sim::NotifyIcon> icons = sim::ReadNotifyIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_TRUE(icons[0].hasGuid);
  EXPECT_TRUE(IsEqualGUID(icons[0].guid, guid));
  EXPECT_EQ(icons[0].tip, L"second");
}

TEST_F(NotifyIconTest, MalformedRequestsFail) {
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
  NOTIFYICONDATAW d = Data(1, NIF_TIP);
  d.cbSize = 20;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d));
  EXPECT_TRUE(sim::ReadNotifyIcons().empty());
}

TEST_F(NotifyIconTest, ResetOrRestartEmptiesTheTray) {
  NOTIFYICONDATAW d = Data(3, NIF_TIP);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
  ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
  EXPECT_TRUE(sim::ReadNotifyIcons().empty());
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
  sim::OnLifeEvent(sim::LifeEvent::kResume);
  EXPECT_EQ(sim::ReadNotifyIcons().size(), 1u);
  sim::OnLifeEvent(sim::LifeEvent::kRestart);
  EXPECT_TRUE(sim::ReadNotifyIcons().empty());
}

}  // namespace
