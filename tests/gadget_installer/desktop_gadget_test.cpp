// Windows' desktop-gadget class as the installer meets it on the notebook:
// the run method hands a gadget to the running Sidebar, which records and
// places it once; without a Sidebar, or for a folder without a gadget, it
// fails.
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include "com_ptr.h"
#include "gadget_start.h"
#include "install_paths.h"
#include "installer_fixture.h"
#include "machine_profile.h"
#include "outside_support.h"
#include "process_helpers.h"
#include "tree_copy.h"
#include "unique_handle.h"

namespace fennicktest {
namespace {

// Milliseconds allowed for the Sidebar to place a gadget or to exit.
constexpr DWORD kGenerous = 20000;

class DesktopGadgetTest : public ::testing::Test {
 protected:
  // Each test starts from the default machine profile with no user settings file, and works on a
  // private copy of the build's Zenthra gadget package in a scratch folder.
  void SetUp() override {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    ::DeleteFileW(fennick::UserSettingsFile().c_str());
    m_folder = m_scratch.path() + L"\\Q5N.Gadget";
    ::SHCreateDirectoryExW(nullptr, m_folder.c_str(), nullptr);
    ASSERT_TRUE(fennick::CopyTree(testsupport::BuildDirectory() + L"\\sim\\Q5N.Zenthra.Gadget", m_folder));
    ASSERT_EQ(::CoCreateInstance(CLSID_DesktopGadget, nullptr, CLSCTX_INPROC_SERVER, IID_IDesktopGadget,
                                 reinterpret_cast<void**>(m_gadget.GetAddressOf())),
              S_OK);
  }
  void TearDown() override {
    // Closing the GadgetHost window lets the started Sidebar end by itself; WaitExit bounds the
    // wait, and its exit code is not checked.
    if (HWND window = ::FindWindowW(L"GadgetHost", nullptr)) ::PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD code = 0;
    m_sidebar.WaitExit(kGenerous, &code);
    m_gadget.Reset();
    ::DeleteFileW(fennick::UserSettingsFile().c_str());
  }

  // Declared before m_gadget, so the apartment is torn down only after the gadget object has been
  // released.
  kd::ComApartment m_com;
  ScratchFolder m_scratch;
  std::wstring m_folder;
  kd::ComPtr<IDesktopGadget> m_gadget;
  testsupport::ChildProcess m_sidebar;
};

TEST_F(DesktopGadgetTest, TheRunningSidebarRecordsAndPlacesAGadgetOnce) {
  // With no Sidebar running, the call fails with the service-not-active code.
  EXPECT_EQ(m_gadget->RunGadget(m_folder.c_str()), HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE));

  const sim::journal::Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(m_sidebar.Start(fennick::SidebarProgram(), L""));
  // A Sidebar that is still starting is waited for.
  EXPECT_EQ(m_gadget->RunGadget(m_folder.c_str()), S_OK);
  EXPECT_TRUE(outside::PumpUntil([] { return fennick::GadgetIsPlaced(fennick::UserSettingsFile()); }, kGenerous));
  EXPECT_TRUE(outside::WaitForEntry(mark, L"sidebar", L"gadget", L"folder", m_folder.c_str()));
  Settings settings = ReadSettings(fennick::UserSettingsFile());
  EXPECT_EQ(settings[L"Section " + settings[L"Root"][L"Section0"]][L"PrivateSetting_GadgetName"], m_folder);
  EXPECT_FALSE(settings[L"Hashes"][m_folder].empty());
  EXPECT_EQ(settings[L"Root"][L"SettingsVersion"], L"00.00.00.01");

  // A second call for the same folder, a missing folder and a null path each fail, and the final
  // check shows that none of them changed the settings file.
  EXPECT_EQ(m_gadget->RunGadget(m_folder.c_str()), fennick::kGadgetAlreadyRunning);
  EXPECT_EQ(m_gadget->RunGadget((m_scratch.path() + L"\\Nothing.Gadget").c_str()),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(m_gadget->RunGadget(nullptr), E_INVALIDARG);
  EXPECT_EQ(ReadSettings(fennick::UserSettingsFile()), settings);
}

}  // namespace
}  // namespace fennicktest
