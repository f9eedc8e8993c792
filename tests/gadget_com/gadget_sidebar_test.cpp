// A gadget in the Sidebar, installed where the gadget installer puts it
// ("Shared Gadgets\Q5N.Gadget" beside sidebar.exe, its Orbelle registered
// from there) and listed in the user's Sidebar settings: the Sidebar runs
// its page with Windows' JScript engine, the page's script drives Orbelle,
// the user clicks the switch and answers the box, and the page hears the
// control's Refresh event.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "firmware_values.h"
#include "machine_profile.h"
#include "orbelle_fixture.h"
#include "outside_support.h"
#include "process_helpers.h"

namespace orbelletest {
namespace {

constexpr wchar_t kSidebarFolder[] = L"C:\\Program Files\\Windows Sidebar";
constexpr wchar_t kGadgetFolder[] = L"C:\\Program Files\\Windows Sidebar\\Shared Gadgets\\Q5N.Gadget";
constexpr wchar_t kGadgetWindowClass[] = L"GadgetHost";
// The switch image of the page (gadget.css: left 56, top 54; 60 x 26).
constexpr POINT kSwitch = {80, 64};

std::wstring SettingsFile() {
  wchar_t local[MAX_PATH] = L"";
  ::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local);
  return std::wstring(local) + L"\\Microsoft\\Windows Sidebar\\Settings.ini";
}

bool CopyTree(const std::wstring& from, const std::wstring& to) {
  ::CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((from + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    ok = ok && ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    ? CopyTree(from + L"\\" + name, to + L"\\" + name)
                    : ::CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) != FALSE);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return ok;
}

void DeleteTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(path);
      } else {
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(folder.c_str());
}

class GadgetSidebarTest : public OrbelleTest {
 protected:
  void SetUp() override {
    OrbelleTest::SetUp();
    ::SHCreateDirectoryExW(nullptr, (std::wstring(kSidebarFolder) + L"\\Shared Gadgets").c_str(), nullptr);
    ASSERT_TRUE(CopyTree(testsupport::BuildDirectory() + L"\\sim\\Q5N.Zenthra.Gadget", kGadgetFolder));
    ASSERT_EQ(Regsvr32(L"/s"), 0u);
    const std::wstring settings = SettingsFile();
    ::SHCreateDirectoryExW(nullptr, settings.substr(0, settings.find_last_of(L'\\')).c_str(), nullptr);
    ::WritePrivateProfileStringW(L"Root", L"Section0", L"0", settings.c_str());
    ::WritePrivateProfileStringW(L"Section 0", L"PrivateSetting_GadgetName", kGadgetFolder, settings.c_str());
  }
  void TearDown() override {
    OrbelleTest::TearDown();
    if (HWND window = ::FindWindowW(kGadgetWindowClass, nullptr)) ::PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD code = 0;
    EXPECT_TRUE(PumpUntil([&] { return !m_sidebar.IsRunning(); }));
    m_sidebar.WaitExit(kGenerous, &code);
    ::DeleteFileW(SettingsFile().c_str());
    Regsvr32(L"/s /u");
    DeleteTree(kGadgetFolder);
    RunRegsvr32(false);  // the build's server again, for the other tests
  }

  DWORD Regsvr32(const wchar_t* options) {
    return outside::RunPumping(L"C:\\windows\\system32\\regsvr32.exe",
                               std::wstring(options) + L" \"" + kGadgetFolder + L"\\Orbelle.dll\"")
        .exitCode;
  }

  // Starts the Sidebar and waits for the gadget's page to show its switch.
  bool StartSidebar(const wchar_t* switchPicture) {
    m_mark = sim::journal::CurrentMark();
    if (!m_sidebar.Start(std::wstring(kSidebarFolder) + L"\\sidebar.exe", L"")) return false;
    return Shown(L"switch", L"src", switchPicture);
  }

  // The page set the element's property to value after the mark.
  bool Shown(const wchar_t* element, const wchar_t* property, const wchar_t* value) {
    return PumpUntil([&] {
      for (const auto& e : Entries(m_mark, L"sidebar", L"element", L"id", element)) {
        if (e.Get(L"property") == property && e.Get(L"value") == value) return true;
      }
      return false;
    });
  }

  // A click on the switch, as the user's mouse gives it.
  void ClickSwitch() {
    HWND window = ::FindWindowW(kGadgetWindowClass, nullptr);
    ASSERT_NE(window, nullptr);
    m_mark = sim::journal::CurrentMark();
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kSwitch.x, kSwitch.y));
    ::PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(kSwitch.x, kSwitch.y));
  }

  testsupport::ChildProcess m_sidebar;
  sim::journal::Mark m_mark = 0;
};

TEST_F(GadgetSidebarTest, UserSwitchesZenthraOnFromTheGadgetAfterACancel) {
  ResetNotebook({{SIM_FW_OC_TYPE, 1}, {SIM_FW_CAPABILITIES, 0x0C}});
  ASSERT_TRUE(StartSidebar(L"images/switch_off.png"));
  EXPECT_TRUE(Shown(L"state", L"innerText", L"Off"));
  EXPECT_TRUE(Entries(0, L"sidebar", L"script-error").empty());

  // Cancelled: the control tells the page, which reads the step again.
  ClickSwitch();
  HWND box = WaitForBox(L"VELK Zenthra");
  ASSERT_NE(box, nullptr);
  wchar_t expected[1024] = L"";
  ::GetPrivateProfileStringW(L"ENG", L"ID_Zenthra_3", L"", expected, 1024,
                             (std::wstring(kGadgetFolder) + L"\\lang.ini").c_str());
  EXPECT_NE(expected[0], L'\0');
  EXPECT_EQ(BoxText(box), expected);
  ASSERT_TRUE(AnswerBox(L"VELK Zenthra", IDCANCEL));
  EXPECT_TRUE(outside::WaitForEntry(m_mark, L"sidebar", L"event", L"event", L"Refresh"));
  EXPECT_TRUE(Shown(L"switch", L"src", L"images/switch_off.png"));
  EXPECT_TRUE(Entries(m_mark, L"kgfnex", L"request", L"sub", L"4").empty());

  // Confirmed: the overclock step is written and the notebook restarts,
  // ending the Sidebar with the session's other programs.
  ClickSwitch();
  ASSERT_TRUE(AnswerBox(L"VELK Zenthra", IDOK));
  const sim::journal::Entry complete = WaitForShutdownComplete(m_mark);
  EXPECT_EQ(complete.Get(L"action"), L"restart");
  EXPECT_EQ(complete.Get(L"result"), L"started");
  EXPECT_EQ(WaitForExit(m_sidebar), kEndedBySessionEnd);
  EXPECT_EQ(Entries(m_mark, L"power", L"InitiateSystemShutdownExW", L"action", L"restart").size(), 1u);
  const auto writes = Entries(m_mark, L"kgfnex", L"request", L"sub", L"4");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].Get(L"arg"), L"3");
}

TEST_F(GadgetSidebarTest, GadgetReadsTheStepAgainWhenTheNotebookResumes) {
  ResetNotebook({});
  ASSERT_TRUE(StartSidebar(L"images/switch_off.png"));
  // Another program changed the step; the page learns of it on the resume.
  ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, SIM_FW_STEP, 3));
  m_mark = sim::journal::CurrentMark();
  ASSERT_EQ(outside::Notebook(L"sleep").exitCode, 0u);
  EXPECT_TRUE(Shown(L"switch", L"src", L"images/switch_on.png"));
  EXPECT_TRUE(Shown(L"state", L"innerText", L"On"));
  EXPECT_EQ(Entries(m_mark, L"sidebar", L"event", L"event", L"Refresh").size(), 1u);
}

}  // namespace
}  // namespace orbelletest
