// The notebook's outside programs as the agent meets them: the
// on-screen-notice window and its package value, the display power-saving
// switch, and the Windows Sidebar's windows.
#include <windows.h>

#include <gtest/gtest.h>

#include "journal.h"
#include "machine_profile.h"
#include "outside_support.h"
#include "process_helpers.h"
#include "unique_handle.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 15000;

std::wstring PackageVersion() {
  kd::UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VELK\\KRV Package\\RAROVE2", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.put()) != ERROR_SUCCESS) {
    return L"<no key>";
  }
  wchar_t text[64] = L"";
  DWORD size = sizeof(text) - sizeof(wchar_t);
  if (::RegQueryValueExW(key.get(), L"RAROVE2", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) !=
      ERROR_SUCCESS) {
    return L"<none>";
  }
  return text;
}

TEST(NoticeProgram, RecordsEveryCommandInTheWindowOfItsKind) {
  const struct {
    const wchar_t* profile;
    const wchar_t* className;
    const wchar_t* title;
    bool child;
    const wchar_t* version;
  } cases[] = {{L"default", L"CNewOsd", L"RAROVE2", true, L"7.0.3"},
               {L"old-osd", L"KRVOSD", L"KRVOSD", false, L"<none>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.className, c.className + ::lstrlenW(c.className)));
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    EXPECT_EQ(PackageVersion(), c.version);
    testsupport::ChildProcess osd;
    ASSERT_TRUE(osd.Start(outside::BuildPath(L"sim\\notebook\\RAROVE2.exe"), L""));
    HWND window = testsupport::WaitForWindow(c.className, c.title, kWindowTimeoutMs);
    ASSERT_NE(window, nullptr);
    // Once it answers, the program has made all its windows.
    ASSERT_TRUE(::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kWindowTimeoutMs, nullptr));
    HWND child = ::GetDlgItem(window, 108);
    EXPECT_EQ(child != nullptr, c.child);

    const sim::journal::Mark mark = sim::journal::CurrentMark();
    ASSERT_TRUE(::PostMessageW(window, WM_COMMAND, MAKEWPARAM(108, 33), reinterpret_cast<LPARAM>(child)));
    ASSERT_TRUE(::PostMessageW(window, WM_COMMAND, MAKEWPARAM(202, 3), 0));
    sim::journal::Entry e;
    ASSERT_TRUE(outside::WaitForEntry(mark, L"osd", L"command", L"notice", L"mode", &e));
    EXPECT_EQ(e.Get(L"code"), L"33");
    EXPECT_EQ(e.Get(L"child"), c.child ? L"1" : L"0");
    ASSERT_TRUE(outside::WaitForEntry(mark, L"osd", L"command", L"notice", L"step", &e));
    EXPECT_EQ(e.Get(L"code"), L"3");

    // One per session.
    testsupport::ChildProcess second;
    ASSERT_TRUE(second.Start(outside::BuildPath(L"sim\\notebook\\RAROVE2.exe"), L""));
    DWORD exitCode = 99;
    ASSERT_TRUE(second.WaitExit(kWindowTimeoutMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(osd.IsRunning());
  }
}

TEST(Glimwick, SwitchesDisplayPowerSavingByArgument) {
  ASSERT_TRUE(sim::ResetMachine(L"default"));
  const struct {
    const wchar_t* arguments;
    DWORD exitCode;
    DWORD dpst;
  } cases[] = {{L"/EnableDPST", 0, 1}, {L"/EnableDPST", 0, 1}, {L"/frobnicate", ERROR_INVALID_PARAMETER, 1},
               {L"/DisableDPST", 0, 0}, {L"", ERROR_INVALID_PARAMETER, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.arguments, c.arguments + ::lstrlenW(c.arguments)));
    const sim::journal::Mark mark = sim::journal::CurrentMark();
    outside::Run run = outside::RunPumping(outside::BuildPath(L"sim\\Glimwick.exe"), c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(sim::ReadMachineDword(L"Display", L"Dpst", 9), c.dpst);
    if (c.exitCode == 0) {
      EXPECT_TRUE(outside::WaitForEntry(mark, L"glimwick", L"dpst", L"arguments", c.arguments));
    }
  }
}

TEST(Sidebar, ShowsTheWindowsOfItsVersionAndClosesOnRequest) {
  wchar_t programFiles[MAX_PATH];
  ASSERT_NE(::ExpandEnvironmentStringsW(L"%ProgramFiles%\\Windows Sidebar\\sidebar.exe", programFiles, MAX_PATH), 0u);
  const struct {
    const wchar_t* profile;
    const wchar_t* findClass;
    const wchar_t* findTitle;
    const wchar_t* closeClass;  // the window WM_CLOSE goes to
    const wchar_t* closeTitle;
  } cases[] = {{L"vista", nullptr, L"Windows Sidebar", nullptr, L"Windows Sidebar"},
               {L"default", L"SideBar_HTMLHostWindow", nullptr, L"GadgetHost", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.profile, c.profile + ::lstrlenW(c.profile)));
    ASSERT_TRUE(sim::ResetMachine(c.profile));
    testsupport::ChildProcess sidebar;
    ASSERT_TRUE(sidebar.Start(programFiles, L""));
    ASSERT_NE(testsupport::WaitForWindow(c.findClass, c.findTitle, kWindowTimeoutMs), nullptr);
    HWND target = testsupport::WaitForWindow(c.closeClass, c.closeTitle, kWindowTimeoutMs);
    ASSERT_NE(target, nullptr);
    // Vista's Sidebar has no gadget host; 7's has no window of that title.
    EXPECT_EQ(::FindWindowW(L"GadgetHost", nullptr) != nullptr, c.closeClass != nullptr);
    EXPECT_EQ(::FindWindowW(nullptr, L"Windows Sidebar") != nullptr, c.findTitle != nullptr);

    const sim::journal::Mark mark = sim::journal::CurrentMark();
    ASSERT_TRUE(::PostMessageW(target, WM_CLOSE, 0, 0));
    DWORD exitCode = 99;
    ASSERT_TRUE(sidebar.WaitExit(kWindowTimeoutMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(outside::WaitForEntry(mark, L"sidebar", L"close"));
    EXPECT_TRUE(testsupport::WaitForNoWindow(c.findClass, c.findTitle, kWindowTimeoutMs));
  }
}

}  // namespace
