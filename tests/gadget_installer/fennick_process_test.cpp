// Fennick.exe as a process on the virtual notebook, with the build's gadget
// packages beside it, the real Orbelle, regsvr32 and the notebook's Sidebar
// and desktop-gadget class: what the user, the registry and the Sidebar's
// settings files see.
#include <windows.h>
#include <shlobj.h>
#include <userenv.h>

#include <gtest/gtest.h>

#include "firmware_values.h"
#include "gadget_start.h"
#include "install_paths.h"
#include "installer_fixture.h"
#include "journal.h"
#include "machine_profile.h"
#include "outside_support.h"
#include "tree_copy.h"
#include "process_helpers.h"
#include "process_list.h"
#include "unique_handle.h"

namespace fennicktest {
namespace {

constexpr wchar_t kClock[] = L"C:\\Program Files\\Windows Sidebar\\Gadgets\\Clock.Gadget";

struct Firmware {
  const wchar_t* name;
  DWORD value;
};

std::wstring Fennick() { return testsupport::BuildDirectory() + L"\\sim\\Fennick.exe"; }

// The default profile's settings file.
std::wstring DefaultSettings() {
  return fennick::DefaultSidebarFolder(fennick::DefaultProfileFolder()) + L"\\Settings.ini";
}

class FennickProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StopSidebar();
    fennick::DeleteTree(fennick::GadgetPath());
    ::DeleteFileW(fennick::UserSettingsFile().c_str());
    ::DeleteFileW(DefaultSettings().c_str());
  }
  void TearDown() override {
    if (fennick::FolderExists(fennick::GadgetPath())) Run(L"-uninstall");
    StopSidebar();
    ::DeleteFileW(fennick::UserSettingsFile().c_str());
    ::DeleteFileW(DefaultSettings().c_str());
  }

  void Reset(std::initializer_list<Firmware> firmware) {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    for (const Firmware& f : firmware) ASSERT_TRUE(sim::WriteMachineDword(SIM_FW_SECTION, f.name, f.value));
  }

  outside::Run Run(const std::wstring& arguments, const std::wstring& program = Fennick()) {
    outside::Run run = outside::RunPumping(program, arguments);
    EXPECT_EQ(run.exitCode, 0u) << arguments;
    return run;
  }

  // Ends the Sidebar this test's runs left, and waits for it to go.
  static void StopSidebar() {
    for (const auto& process : sim::ListProcesses()) {
      if (::lstrcmpiW(process.name.c_str(), L"sidebar.exe") != 0) continue;
      kd::UniqueHandle handle(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process.pid));
      if (handle && ::TerminateProcess(handle.get(), 0)) ::WaitForSingleObject(handle.get(), 20000);
    }
  }

  // Which package was installed: its page's name in the gadget folder.
  static std::wstring InstalledPage() {
    for (const wchar_t* page : {L"Quovi.html", L"Zenthra.html"}) {
      if (fennick::FileExists(fennick::GadgetPath() + L"\\" + page)) return page;
    }
    return L"";
  }
};

TEST_F(FennickProcessTest, CommandLine) {
  EXPECT_EQ(Run(L"").out,
            "Description: To install Zenthra or Quovi gadget.\r\n"
            "Usage:       Fennick.exe -install\r\n\r\n"
            "Description: To uninstall Zenthra or Quovi gadget.\r\n"
            "Usage:\tFennick.exe -uninstall\r\n");
  Reset({{SIM_FW_DC_TYPE, 3}});
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  EXPECT_EQ(Run(L"-remove").out, "");
  EXPECT_TRUE(sim::journal::ReadSince(mark).empty());
}

TEST_F(FennickProcessTest, FirmwareChoosesTheGadget) {
  struct Case {
    const char* what;
    std::initializer_list<Firmware> firmware;
    const wchar_t* page;
  } cases[] = {
      {"DC type 3, OC type 1", {{SIM_FW_DC_TYPE, 3}, {SIM_FW_OC_TYPE, 1}}, L"Quovi.html"},
      {"DC type 0, OC type 4", {{SIM_FW_DC_TYPE, 0}, {SIM_FW_OC_TYPE, 4}}, L"Zenthra.html"},
      {"types unreadable, OC step 1 static",
       {{SIM_FW_READ_STATUS, 1}, {SIM_FW_CAPABILITIES, 0x04}, {SIM_FW_STATIC_BITS, 0x04}},
       L"Zenthra.html"},
      {"types unreadable, OC step 1 not static",
       {{SIM_FW_READ_STATUS, 1}, {SIM_FW_CAPABILITIES, 0x04}, {SIM_FW_STATIC_BITS, 0}},
       L""},
      {"types 2 (the plain notebook)", {}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset(c.firmware);
    Run(L"-INSTALL");
    EXPECT_EQ(InstalledPage(), c.page);
    if (*c.page) {
      EXPECT_TRUE(fennick::GadgetIsPlaced(fennick::UserSettingsFile()));
      Run(L"-Uninstall");
    }
    EXPECT_FALSE(fennick::FolderExists(fennick::GadgetPath()));
    StopSidebar();
  }
}

TEST_F(FennickProcessTest, InstallThenUninstallLeavesBothProfilesAsTheyWere) {
  Reset({{SIM_FW_DC_TYPE, 3}, {SIM_FW_OC_TYPE, 1}});
  // The user has a clock and no "SettingsVersion"; the default profile
  // already lists two gadgets.
  const Settings user = {{L"Root", {{L"Section0", L"3"}}},
                         {L"Section 3", {{L"PrivateSetting_GadgetName", kClock}}},
                         {L"Hashes", {{kClock, L"C10C"}}}};
  WriteSettings(fennick::UserSettingsFile(), user);
  const std::wstring profileSettings = DefaultSettings();
  ASSERT_FALSE(fennick::DefaultProfileFolder().empty());
  const Settings profile = {{L"Root", {{L"SettingsVersion", L"00.00.00.01"}, {L"Section0", L"1"}, {L"Section1", L"2"}}},
                            {L"Section 1", {{L"PrivateSetting_GadgetName", kClock}}},
                            {L"Section 2", {{L"PrivateSetting_GadgetName", kClock}}}};
  WriteSettings(profileSettings, profile);

  sim::journal::Mark mark = sim::journal::CurrentMark();
  EXPECT_EQ(Run(L"-install").out, "");
  const std::wstring gadget = fennick::GadgetPath();
  EXPECT_EQ(fennick::ContainsNoCase(RegisteredServer(), gadget + L"\\Orbelle.dll"), true) << RegisteredServer();
  EXPECT_TRUE(outside::WaitForEntry(mark, L"sidebar", L"gadget", L"folder", gadget.c_str()));
  Settings installed = ReadSettings(fennick::UserSettingsFile());
  EXPECT_EQ(installed[L"Root"][L"Section0"], L"3");
  const std::wstring number = installed[L"Root"][L"Section1"];
  ASSERT_FALSE(number.empty());
  EXPECT_EQ(installed[L"Section " + number][L"PrivateSetting_GadgetName"], gadget);
  EXPECT_FALSE(installed[L"Hashes"][gadget].empty());

  Settings copied = ReadSettings(profileSettings);
  const Settings copiedAsRead = copied;
  EXPECT_EQ(copied[L"Root"][L"Section2"], number);
  EXPECT_EQ(copied[L"Root"][L"SettingsVersion"], L"DefaultErrorValue");
  EXPECT_EQ(copied[L"Section " + number], installed[L"Section " + number]);
  EXPECT_EQ(copied[L"Hashes"][gadget], installed[L"Hashes"][gadget]);

  // Installed again: the Sidebar already shows the gadget, and neither file
  // gets it twice.
  Run(L"-install");
  EXPECT_EQ(ReadSettings(fennick::UserSettingsFile()), installed);
  EXPECT_EQ(ReadSettings(profileSettings), copiedAsRead);

  // Uninstall: the running Sidebar is ended, the gadget leaves both files,
  // the server and the folder go, and the Sidebar starts again.
  mark = sim::journal::CurrentMark();
  EXPECT_EQ(Run(L"-uninstall").out, "");
  EXPECT_EQ(ReadSettings(fennick::UserSettingsFile()), user);
  Settings expected = profile;
  // The install's copies of the user's (missing) "Root" values stay.
  expected[L"Root"][L"SettingsVersion"] = L"DefaultErrorValue";
  expected[L"Root"][L"ShowGalleryPrivacyStatementOnceComplete"] = L"DefaultErrorValue";
  EXPECT_EQ(ReadSettings(profileSettings), expected);
  EXPECT_FALSE(fennick::ContainsNoCase(RegisteredServer(), gadget)) << RegisteredServer();
  EXPECT_FALSE(fennick::FolderExists(gadget));
  EXPECT_TRUE(outside::WaitForEntry(mark, L"sidebar", L"start", L"result", L"running"));

  // Run again: nothing changes in either file.
  Run(L"-uninstall");
  EXPECT_EQ(ReadSettings(fennick::UserSettingsFile()), user);
}

TEST_F(FennickProcessTest, AGadgetCopyThatFailsRegistersNothingAndLeavesNoFolder) {
  Reset({{SIM_FW_DC_TYPE, 3}});
  // A Fennick beside a package one of whose files another program holds
  // open without sharing: the copy fails on it.
  ScratchFolder scratch;
  const std::wstring program = scratch.path() + L"\\Fennick.exe";
  ASSERT_TRUE(::CopyFileW(Fennick().c_str(), program.c_str(), FALSE));
  const std::wstring package = scratch.path() + L"\\Q5N.Quovi.Gadget";
  ::SHCreateDirectoryExW(nullptr, package.c_str(), nullptr);
  ASSERT_TRUE(fennick::CopyTree(testsupport::BuildDirectory() + L"\\sim\\Q5N.Quovi.Gadget", package));
  kd::UniqueHandle held(::CreateFileW((package + L"\\gadget.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
  ASSERT_TRUE(held);

  const sim::journal::Mark mark = sim::journal::CurrentMark();
  EXPECT_NE(Run(L"-install", program).out.find("Fail to copy the gadget files."), std::string::npos);
  EXPECT_FALSE(fennick::ContainsNoCase(RegisteredServer(), fennick::GadgetPath())) << RegisteredServer();
  EXPECT_FALSE(fennick::FolderExists(fennick::GadgetPath()));
  for (const auto& e : sim::journal::ReadSince(mark)) EXPECT_NE(e.component, L"desktop-gadget");
}

}  // namespace
}  // namespace fennicktest
