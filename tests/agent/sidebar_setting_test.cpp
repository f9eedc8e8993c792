// The Sidebar setting against the notebook's Sidebar of Vista and of 7:
// closed when it runs, started again only when this setting closed it, and
// the user's logon start kept across.
#include "sidebar_setting.h"

#include <shlobj.h>

#include "feature_fixture.h"
#include "process_helpers.h"
#include "task_store.h"
#include "unique_handle.h"

namespace {

using featuretest::Entry;
using featuretest::TaskEvent;

// The setting must take the Sidebar value out of this key while it keeps the Sidebar closed, and
// write back exactly kUserRunEntry once it starts it again.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"Sidebar";
// Kept unexpanded: WriteRunEntry stores the literal %ProgramFiles% as REG_SZ, and ReadRunEntry's
// text is compared to this exact string.
constexpr wchar_t kUserRunEntry[] = L"%ProgramFiles%\\Windows Sidebar\\sidebar.exe /autoRun";
// The task name carried by the journal's register and start events when the setting starts the
// Sidebar again.
constexpr wchar_t kTask[] = L"Q5N Sidebar";

// If the folder lookup fails, the buffer stays empty and the path begins with a backslash, so it
// will not match the path the task records.
std::wstring SidebarProgram() {
  wchar_t programFiles[MAX_PATH] = L"";
  ::SHGetSpecialFolderPathW(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE);
  return std::wstring(programFiles) + L"\\Windows Sidebar\\sidebar.exe";
}

void WriteRunEntry() {
  ::RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, REG_SZ, kUserRunEntry,
                    static_cast<DWORD>(sizeof(kUserRunEntry)));
}

// The user's entry, or empty when there is none.
std::wstring ReadRunEntry() {
  wchar_t data[MAX_PATH] = L"";
  DWORD bytes = sizeof(data);
  // RRF_RT_REG_SZ accepts only REG_SZ, so a value of another type, one too long for the buffer, or
  // no value at all each reads as empty.
  if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS) {
    return L"";
  }
  return data;
}

// FindWindowW treats a null class or title as matching any window, so one version's Sidebar is
// found by class alone and the other's by title alone.
struct Version {
  const wchar_t* profile;
  const wchar_t* findClass;  // how the Sidebar is found on that version
  const wchar_t* findTitle;
  const wchar_t* closedWindow;  // the window the setting closes
};
const Version kVersions[] = {
    {sim::kDefaultProfile, L"SideBar_HTMLHostWindow", nullptr, L"GadgetHost"},
    {L"vista", nullptr, L"Windows Sidebar", L"SidebarFrameWindow"},
};

class SidebarSettingTest : public featuretest::FeatureTest {
 protected:
  void TearDown() override {
    CloseAnySidebar();
    FeatureTest::TearDown();
  }

  // A Sidebar the setting started belongs to no handle of the test.
  static void CloseAnySidebar() {
    // Both versions' windows are looked for whichever profile ran, and the Run value is deleted
    // afterwards so the next WriteRunEntry starts from a known state.
    for (const Version& v : kVersions) {
      if (HWND sidebar = ::FindWindowW(v.findClass, v.findTitle)) ::PostMessageW(sidebar, WM_CLOSE, 0, 0);
      EXPECT_TRUE(testsupport::WaitForNoWindow(v.findClass, v.findTitle, featuretest::kGenerous));
    }
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue);
  }

  void StartSidebar(const Version& v) {
    ASSERT_TRUE(m_sidebar.Start(SidebarProgram(), L""));
    ASSERT_NE(testsupport::WaitForWindow(v.findClass, v.findTitle, featuretest::kGenerous), nullptr);
  }

  // Holds only the process the test itself started, not the one the task starts, which is why
  // closing goes by window.
  testsupport::ChildProcess m_sidebar;
};

TEST_F(SidebarSettingTest, ASidebarItClosedComesBackWithTheUsersLogonStart) {
  for (const Version& v : kVersions) {
    SCOPED_TRACE(v.profile);
    ResetTo(v.profile);
    WriteRunEntry();
    StartSidebar(v);
    agent::CPowerSettingSidebar setting;
    const sim::journal::Mark mark = sim::journal::CurrentMark();

    // A running Sidebar is closed and 1 is returned; the close entry names the window that was
    // closed, which differs between the two versions.
    EXPECT_EQ(setting.OnPowerSettingChanged(1), 1);
    const auto closed = featuretest::WaitForEntries(
        mark, [](const Entry& e) { return e.component == L"sidebar" && e.event == L"close"; }, 1);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].Get(L"window"), v.closedWindow);
    DWORD exitCode = 0;
    EXPECT_TRUE(m_sidebar.WaitExit(featuretest::kGenerous, &exitCode));
    EXPECT_EQ(ReadRunEntry(), L"") << "no start at the next logon while hidden";

    const sim::journal::Mark back = sim::journal::CurrentMark();
    // Off starts the Sidebar through the task with the bare program path and no arguments, rather
    // than the Run entry's /autoRun, and puts the Run entry back.
    EXPECT_EQ(setting.OnPowerSettingChanged(0), 0);
    const auto started = featuretest::WaitForEntries(back, TaskEvent(L"start", kTask), 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].Get(L"path"), SidebarProgram());
    EXPECT_EQ(started[0].Get(L"arguments"), L"");
    EXPECT_NE(testsupport::WaitForWindow(v.findClass, v.findTitle, featuretest::kGenerous), nullptr);
    EXPECT_TRUE(sim::tasks::Exists(kTask)) << "launched without the wait flag";
    EXPECT_EQ(ReadRunEntry(), kUserRunEntry);

    // Off again: it is no longer this setting's to start.
    const sim::journal::Mark again = sim::journal::CurrentMark();
    EXPECT_EQ(setting.OnPowerSettingChanged(0), 0);
    // No register event after the mark shows the setting kept no record of having closed the
    // Sidebar.
    EXPECT_TRUE(featuretest::EntriesSince(again, TaskEvent(L"register", kTask)).empty());
    CloseAnySidebar();
  }
}

TEST_F(SidebarSettingTest, ASidebarThatWasNotRunningIsNeverStarted) {
  for (const Version& v : kVersions) {
    SCOPED_TRACE(v.profile);
    ResetTo(v.profile);
    WriteRunEntry();
    // The user closed it before the scheme asked.
    StartSidebar(v);
    ::PostMessageW(::FindWindowW(v.findClass, v.findTitle), WM_CLOSE, 0, 0);
    DWORD exitCode = 0;
    ASSERT_TRUE(m_sidebar.WaitExit(featuretest::kGenerous, &exitCode));

    agent::CPowerSettingSidebar setting;
    const sim::journal::Mark mark = sim::journal::CurrentMark();
    // With nothing running, on returns 0 rather than 1; the later off starts nothing and leaves
    // the user's Run entry as it was.
    EXPECT_EQ(setting.OnPowerSettingChanged(1), 0);
    EXPECT_EQ(setting.OnPowerSettingChanged(0), 0);
    EXPECT_TRUE(featuretest::EntriesSince(mark, TaskEvent(L"register", kTask)).empty());
    EXPECT_EQ(::FindWindowW(v.findClass, v.findTitle), nullptr);
    EXPECT_EQ(ReadRunEntry(), kUserRunEntry);
  }
}

}  // namespace
