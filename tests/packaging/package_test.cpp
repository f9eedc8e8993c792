// The suite's MSI under Wine's Windows Installer on a Vista notebook: it
// installs the suite and its logon task, a logon starts the agent, which
// provisions, and an uninstall while the agent runs leaves nothing behind.
#include <windows.h>

#include <gtest/gtest.h>
#include <msi.h>
#include <powrprof.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <string>

#include "config_file.h"
#include "guid_text.h"
#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "mode_table.h"
#include "object_names.h"
#include "power_guids.h"
#include "process_helpers.h"
#include "registry_values.h"
#include "task_store.h"
#include "unique_handle.h"

namespace {

constexpr DWORD kGenerous = 60000;
constexpr wchar_t kTaskName[] = L"VELK Q5N";
constexpr wchar_t kUpgradeCode[] = L"{9C9945EF-DA27-4F9A-B74B-327F0B30FB23}";

std::wstring Package() {
  return testsupport::BuildDirectory() + L"\\tests\\package\\KindlemarkDeriri-sim.msi";
}

std::wstring InstallFolder() {
  wchar_t folder[MAX_PATH];
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, folder);
  return std::wstring(folder) + L"\\Kindlemark Deriri";
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// msiexec's exit code; the installer's custom-action host is 32-bit and
// has no platform seam, so Wine's version for it follows the profile.
DWORD Msiexec(const std::wstring& arguments) {
  const wchar_t vista[] = L"vista";
  RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\msiexec.exe", L"Version", REG_SZ, vista,
                  sizeof(vista));
  testsupport::ChildProcess msiexec;
  if (!msiexec.Start(L"C:\\windows\\system32\\msiexec.exe", arguments + L" /qn")) return 0xDEAD;
  DWORD code = 0xDEAD;
  if (!msiexec.WaitExit(kGenerous, &code)) ADD_FAILURE() << "msiexec did not end";
  return code;
}

bool SchemeExists(const GUID& scheme) {
  DWORD size = 0;
  return PowerReadFriendlyName(nullptr, &scheme, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
}

bool KeyExists(HKEY root, const std::wstring& path) {
  kd::UniqueHkey key;
  return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

std::wstring CustomSettingsKey() {
  return L"SYSTEM\\CurrentControlSet\\Control\\Power\\PowerSettings\\" +
         kd::GuidToBareString(kd::power::kSubgroupCustom);
}

// Processes whose program lies in the folder.
int ProcessesRunningFrom(const std::wstring& folder) {
  kd::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return -1;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    kd::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    wchar_t image[MAX_PATH];
    DWORD size = MAX_PATH;
    if (!process || !QueryFullProcessImageNameW(process.get(), 0, image, &size)) continue;
    if (_wcsnicmp(image, folder.c_str(), folder.size()) == 0 && image[folder.size()] == L'\\') ++count;
  }
  return count;
}

// An agent the uninstall failed to end would outlive the test (and hold
// its output open): it is ended here whatever the test saw.
class PackageTest : public ::testing::Test {
 protected:
  void TearDown() override {
    HWND window = FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle);
    if (window == nullptr) return;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    kd::UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    if (!process) return;
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), kGenerous);
  }
};

TEST_F(PackageTest, InstallsStartsTheAgentAtLogonAndUninstallsWithoutATrace) {
  ASSERT_TRUE(Exists(Package()));
  // An earlier run that stopped half-way leaves the suite installed, from
  // this package or an earlier build of it.
  wchar_t product[39];
  while (MsiEnumRelatedProductsW(kUpgradeCode, 0, 0, product) == ERROR_SUCCESS) {
    ASSERT_EQ(Msiexec(std::wstring(L"/x ") + product), 0u);
  }
  ASSERT_TRUE(sim::ResetMachine(L"vista"));
  const std::wstring config = kd::config::PrimaryConfigPath();
  DeleteFileW(config.c_str());

  ASSERT_EQ(Msiexec(L"/i \"" + Package() + L"\""), 0u);
  const std::wstring folder = InstallFolder();
  for (const wchar_t* file : {L"Cellwarden.exe", L"Quillon.exe", L"Vantor.dll", L"Fennick.exe", L"Lang\\V0409.dll", L"Lang\\V0411.dll",
                              L"Wallpaper\\Long_battery_life_wallpaper_1440x900.jpg",
                              L"Q5N.Zenthra.Gadget\\gadget.xml", L"Q5N.Quovi.Gadget\\Orbelle.dll"}) {
    EXPECT_TRUE(Exists(folder + L"\\" + file)) << std::string(file, file + wcslen(file));
  }
  EXPECT_FALSE(Exists(folder + L"\\Install.dll"));  // the installer's own, not the suite's
  EXPECT_EQ(kd::config::ReadIntFrom(config, L"Q5N", L"INIT", 0), 2);
  sim::tasks::Task task;
  ASSERT_EQ(sim::tasks::Load(kTaskName, &task), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(task.actions.size(), 1u);
  EXPECT_EQ(task.actions[0].path, folder + L"\\Cellwarden.exe");

  // The user logs on: the task starts the agent, which provisions the
  // suite as on a machine where it was just installed.
  sim::OnLifeEvent(sim::LifeEvent::kLogon);
  ASSERT_NE(testsupport::WaitForWindow(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle, kGenerous),
            nullptr);
  const ULONGLONG deadline = GetTickCount64() + kGenerous;
  while (kd::config::ReadIntFrom(config, L"Q5N", L"INIT", 0) != 1 && GetTickCount64() < deadline) Sleep(200);
  ASSERT_EQ(kd::config::ReadIntFrom(config, L"Q5N", L"INIT", 0), 1);
  for (int mode = 1; mode <= 4; ++mode) EXPECT_TRUE(SchemeExists(kd::modes::FindMode(mode)->scheme)) << mode;
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, CustomSettingsKey()));
  const std::wstring menu = L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\SysTray\\BattMeter\\ContextMenu\\1";
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, menu));

  // Uninstalled while the agent runs, once the logon's work is done (the
  // service's copy of the agent has handed over to the user's, and what
  // the agent started has ended), as a person's uninstall would find it.
  const ULONGLONG settled = GetTickCount64() + kGenerous;
  while (ProcessesRunningFrom(folder) != 1 && GetTickCount64() < settled) Sleep(200);
  ASSERT_EQ(ProcessesRunningFrom(folder), 1);
  ASSERT_EQ(Msiexec(L"/x \"" + Package() + L"\""), 0u);
  EXPECT_TRUE(testsupport::WaitForNoWindow(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle, kGenerous));
  EXPECT_FALSE(Exists(folder));
  EXPECT_FALSE(Exists(config));
  EXPECT_NE(sim::tasks::Load(kTaskName, &task), static_cast<DWORD>(ERROR_SUCCESS));
  for (int mode = 1; mode <= 4; ++mode) EXPECT_FALSE(SchemeExists(kd::modes::FindMode(mode)->scheme)) << mode;
  kd::UniqueHkey custom;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, CustomSettingsKey().c_str(), 0, KEY_READ, custom.put()) == ERROR_SUCCESS) {
    DWORD settings = 0;
    RegQueryInfoKeyW(custom.get(), nullptr, nullptr, nullptr, &settings, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
    EXPECT_EQ(settings, 0u) << "custom settings left";
  }
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, menu));
  EXPECT_EQ(kd::reg::ReadString(kd::reg::FlyoutValue(L"381b4222-f694-41f0-9685-ff5bb260df2e")).value_or(L""),
            L"381b4222-f694-41f0-9685-ff5bb260df2e");
}

}  // namespace
