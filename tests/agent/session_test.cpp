// The agent's three ways of starting programs, on the virtual notebook: its
// copy in the user's session, the settings program on "FindingVista", and
// the battery meter's context-menu entry that leads there through "-ui".
#include <gtest/gtest.h>
#include <windows.h>

#include <psapi.h>

#include <string>
#include <vector>

#include "agent_fixture.h"
#include "config_file.h"
#include "debug_journal.h"
#include "object_names.h"
#include "process_helpers.h"
#include "registry_values.h"
#include "token_scope.h"
#include "unique_handle.h"

namespace {

using agenttest::AgentPath;
using agenttest::kGenerous;
using agenttest::RunningAgentTest;
using testsupport::ChildProcess;

// --- The battery meter's context menu ---

std::vector<std::wstring> MenuItems() {
  std::vector<std::wstring> items;
  kd::UniqueHkey menu;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kd::reg::kContextMenuKey, 0, KEY_READ, menu.put()) != ERROR_SUCCESS) {
    return items;
  }
  wchar_t name[64];
  for (DWORD i = 0;; ++i) {
    DWORD chars = ARRAYSIZE(name);
    if (RegEnumKeyExW(menu.get(), i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    items.push_back(name);
  }
  return items;
}

std::wstring ItemKey(const std::wstring& item) { return std::wstring(kd::reg::kContextMenuKey) + L"\\" + item; }

// A value as the battery meter reads it.
struct MenuValue {
  DWORD type = REG_NONE;
  std::wstring text;
};

MenuValue ReadMenuValue(const std::wstring& item, const wchar_t* name) {
  MenuValue value;
  wchar_t buffer[512] = {};
  DWORD bytes = sizeof(buffer);
  // Not expanded: the meter expands the text itself.
  if (RegGetValueW(HKEY_LOCAL_MACHINE, ItemKey(item).c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &value.type, buffer,
                   &bytes) != ERROR_SUCCESS) {
    return MenuValue();
  }
  value.text = buffer;
  return value;
}

DWORD ValueCount(const std::wstring& item) {
  kd::UniqueHkey key;
  DWORD values = 0;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ItemKey(item).c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS ||
      RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS) {
    return 0;
  }
  return values;
}

// What another program left in the menu: entries "1" to "6", the first
// with a value of its own and a subkey.
void SeedForeignMenu() {
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kd::reg::kContextMenuKey);
  for (int item = 1; item <= 6; ++item) {
    const std::wstring key = ItemKey(std::to_wstring(item));
    ASSERT_TRUE(kd::reg::WriteString({HKEY_LOCAL_MACHINE, key.c_str(), L"ItemName"}, L"Another program"));
  }
  ASSERT_TRUE(kd::reg::WriteString({HKEY_LOCAL_MACHINE, ItemKey(L"1").c_str(), L"Extra"}, L"left over"));
  ASSERT_TRUE(kd::reg::WriteString({HKEY_LOCAL_MACHINE, (ItemKey(L"1") + L"\\Nested").c_str(), L"X"}, L"y"));
}

TEST_F(RunningAgentTest, FirstProvisioningMakesTheAgentTheMenusOnlyEntryAndRemovalTakesEveryEntry) {
  const std::wstring program = m_agentDirectory + L"\\Cellwarden.exe";
  struct Case {
    const wchar_t* init;  // [Q5N] "INIT" before the start
    bool registers;
  };
  const Case cases[] = {{L"2", true}, {L"0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.init);
    SeedForeignMenu();
    DeleteFileW(m_localConfig.c_str());
    kd::config::WriteStringTo(m_localConfig, L"Q5N", L"INIT", c.init);
    // Provisioning is part of start-up: done once the agent answers.
    ASSERT_NE(StartAgent(), nullptr);
    ASSERT_TRUE(CloseAgent());
    EXPECT_EQ(kd::config::ReadStringFrom(m_localConfig, L"Q5N", L"INIT", L""), L"1");

    if (!c.registers) {
      EXPECT_EQ(MenuItems().size(), 6u);
      EXPECT_EQ(ReadMenuValue(L"1", L"ItemName").text, L"Another program");
      EXPECT_EQ(kd::config::ReadStringFrom(m_localConfig, L"Q5N", L"LaunchPoint", L"absent"), L"absent");
      continue;
    }
    EXPECT_EQ(MenuItems(), std::vector<std::wstring>{L"1"});
    EXPECT_EQ(ValueCount(L"1"), 4u);
    const struct {
      const wchar_t* name;
      std::wstring text;
    } values[] = {
        {L"ItemName", L"@" + program + L",-104"},
        {L"IconId", L"@" + program + L",-107"},
        {L"Application", program},
        {L"Parameters", L"-ui"},
    };
    for (const auto& v : values) {
      const MenuValue read = ReadMenuValue(L"1", v.name);
      EXPECT_EQ(read.type, static_cast<DWORD>(REG_EXPAND_SZ)) << v.name;
      EXPECT_EQ(read.text, v.text) << v.name;
    }
    EXPECT_EQ(kd::config::ReadStringFrom(m_localConfig, L"Q5N", L"LaunchPoint", L""), L"1");
  }

  // The uninstaller's removal deletes entries "1" to "6", nested keys and all.
  ChildProcess removal;
  ASSERT_TRUE(removal.Start(AgentPath(), L"-ul"));
  ASSERT_TRUE(removal.WaitExit(kGenerous, nullptr));
  EXPECT_TRUE(MenuItems().empty());
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kd::reg::kContextMenuKey);
}

// --- The copy in the user's session ---

std::vector<agenttest::Entry> SessionLaunches(agenttest::Mark mark, DWORD pid) {
  std::vector<agenttest::Entry> launches;
  for (const agenttest::Entry& e : sim::journal::ReadSince(mark)) {
    if (e.pid == pid && e.component == L"session" && e.event == L"CreateProcessAsUserW") launches.push_back(e);
  }
  return launches;
}

// Waits for a process known only by its id to end; true when it ended with
// code 0 (or had ended already).
bool EndsWithZero(DWORD pid) {
  kd::UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return true;
  DWORD code = STILL_ACTIVE;
  return WaitForSingleObject(process.get(), kGenerous) == WAIT_OBJECT_0 && GetExitCodeProcess(process.get(), &code) &&
         code == 0;
}

// The agent started outside the user's session, as a service would start
// it: with the local system account's token.
class SystemAgentTest : public RunningAgentTest {
 protected:
  void TearDown() override {
    if (m_system) {
      if (HWND window = FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle)) {
        PostMessageW(window, WM_CLOSE, 0, 0);
      }
      if (WaitForSingleObject(m_system.get(), kGenerous) != WAIT_OBJECT_0) TerminateProcess(m_system.get(), 1);
    }
    RunningAgentTest::TearDown();
  }

  // The agent's process id once it answers in its message loop; 0 on failure.
  DWORD StartAsSystem() {
    kd::UniqueHandle systemToken;
    kd::UniqueHandle primary;
    if (sim_test::FindSystemProcess(&systemToken) == 0 ||
        !DuplicateTokenEx(systemToken.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                          primary.put())) {
      return 0;
    }
    std::wstring commandLine = L"\"" + AgentPath() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessAsUserW(primary.get(), nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &info)) {
      return 0;
    }
    m_system.reset(info.hProcess);
    kd::UniqueHandle thread(info.hThread);
    HWND window = testsupport::WaitForWindow(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle, kGenerous);
    DWORD_PTR result = 0;
    if (!window || !SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kGenerous, &result)) return 0;
    return info.dwProcessId;
  }

  kd::UniqueHandle m_system;
};

TEST_F(SystemAgentTest, AnAgentOutsideTheSessionStartsItsCopyThereAndRunsOnWhateverTheAnswer) {
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
  struct Case {
    const wchar_t* what;
    bool asSystem;
    bool userLoggedOn;
    const wchar_t* logged;  // the token failure's line, or nullptr when the copy starts
  };
  const Case cases[] = {
      {L"service, user logged on", true, true, nullptr},
      {L"service, nobody logged on", true, false, L"Cellwarden: ERROR_NO_TOKEN"},
      // The logon task's elevated agent already runs in the user's session.
      {L"the user's own agent", false, true, L"Cellwarden: ERROR_PRIVILEGE_NOT_HELD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(sim::WriteMachineDword(L"Session", L"UserLoggedOn", c.userLoggedOn ? 1 : 0));
    const agenttest::Mark mark = sim::journal::CurrentMark();
    const sim::debug_journal::Mark debugMark = sim::debug_journal::CurrentMark();
    DWORD pid = 0;
    if (c.asSystem) {
      pid = StartAsSystem();
    } else if (StartAgent() != nullptr) {
      pid = m_agent.id();
    }
    // Start-up went on to the message loop whatever the answer was.
    ASSERT_NE(pid, 0u);

    const std::vector<agenttest::Entry> launches = SessionLaunches(mark, pid);
    if (c.logged) {
      EXPECT_TRUE(launches.empty());
      bool found = false;
      for (const sim::debug_journal::Line& l : sim::debug_journal::ReadSince(debugMark)) {
        found |= l.pid == pid && l.text == c.logged;
      }
      EXPECT_TRUE(found);
    } else {
      ASSERT_EQ(launches.size(), 1u);
      const agenttest::Entry& launch = launches.front();
      EXPECT_EQ(launch.Get(L"result"), L"created");
      EXPECT_EQ(launch.Get(L"commandLine"), AgentPath() + L" -lid");
      EXPECT_EQ(launch.Get(L"application"), L"");
      EXPECT_EQ(launch.Get(L"flags"), L"0x410");
      EXPECT_EQ(launch.Get(L"environment"), L"1");
      EXPECT_EQ(launch.Get(L"desktop"), L"Winsta0\\Default");
      EXPECT_NE(launch.Get(L"user"), L"S-1-5-18");
      // Wine has one session: the copy finds the session's agent and ends.
      EXPECT_TRUE(EndsWithZero(static_cast<DWORD>(std::stoul(launch.Get(L"pid")))));
    }
    if (c.asSystem) {
      PostMessageW(FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle), WM_CLOSE, 0, 0);
      ASSERT_EQ(WaitForSingleObject(m_system.get(), kGenerous), WAIT_OBJECT_0);
      m_system.reset();
    } else {
      ASSERT_TRUE(CloseAgent());
    }
  }
}

// --- The settings program on "FindingVista" ---

// The right to read an event's state (winnt.h's EVENT_QUERY_STATE, which
// the toolchain's headers lack).
constexpr DWORD kEventQueryState = 0x0001;

// The event's state without consuming a signal of it.
bool IsSignalled(HANDLE event) {
  struct EventBasicInformation {
    ULONG type;
    LONG state;
  };
  using NtQueryEventFn = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
  static const auto query = reinterpret_cast<NtQueryEventFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryEvent")));
  EventBasicInformation info{};
  return query(event, 0, &info, sizeof(info), nullptr) == 0 && info.state != 0;
}

bool WaitConsumed(HANDLE event) {
  const ULONGLONG deadline = GetTickCount64() + kGenerous;
  while (IsSignalled(event)) {
    if (GetTickCount64() >= deadline) return false;
    Sleep(20);
  }
  return true;
}

int SettingsWindowCount() {
  int count = 0;
  EnumWindows(
      [](HWND window, LPARAM counter) -> BOOL {
        wchar_t className[64] = L"";
        wchar_t title[64] = L"";
        GetClassNameW(window, className, ARRAYSIZE(className));
        GetWindowTextW(window, title, ARRAYSIZE(title));
        if (lstrcmpW(className, kd::names::kSettingsWindowClass) == 0 &&
            lstrcmpW(title, kd::names::kSettingsWindowTitle) == 0) {
          ++*reinterpret_cast<int*>(counter);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// A copy of the sim build's agent in a folder of its own, where a stand-in
// for the settings program is built as Quillon.exe.
class SettingsLauncherTest : public RunningAgentTest {
 protected:
  SettingsLauncherTest() { m_agentDirectory = testsupport::BuildDirectory() + L"\\tests\\settings_agent"; }

  void SetUp() override {
    const std::wstring sim = testsupport::BuildDirectory() + L"\\sim\\";
    for (const wchar_t* file : {L"Cellwarden.exe", L"simplatform.dll", L"Vantor.dll", L"Hubrix.dll", L"nvapi64.dll"}) {
      ASSERT_TRUE(CopyFileW((sim + file).c_str(), (m_agentDirectory + L"\\" + file).c_str(), FALSE)) << file;
    }
    RunningAgentTest::SetUp();
    ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
    ASSERT_NE(StartAgent(), nullptr);
    m_findingVista.reset(
        OpenEventW(EVENT_MODIFY_STATE | kEventQueryState | SYNCHRONIZE, FALSE, kd::names::kFindingVistaEvent));
    ASSERT_TRUE(m_findingVista);
  }

  void TearDown() override {
    // No more starts once the agent has gone; then every settings program
    // it started ends, a late second one included (it may find the first
    // closed and open its window after all).
    if (m_agent.IsRunning()) CloseAgent();
    const ULONGLONG deadline = GetTickCount64() + kGenerous;
    while (SettingsProgramsRunning() && GetTickCount64() < deadline) {
      if (HWND settings = FindWindowW(kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle)) {
        PostMessageW(settings, WM_CLOSE, 0, 0);
      }
      Sleep(50);
    }
    EXPECT_FALSE(SettingsProgramsRunning());
    RunningAgentTest::TearDown();
  }

  bool SettingsProgramsRunning() const {
    DWORD pids[1024];
    DWORD bytes = 0;
    if (!K32EnumProcesses(pids, sizeof(pids), &bytes)) return false;
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
      kd::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pids[i]));
      wchar_t image[MAX_PATH];
      DWORD chars = MAX_PATH;
      if (process && QueryFullProcessImageNameW(process.get(), 0, image, &chars) &&
          lstrcmpiW(image, ProgramPath().c_str()) == 0) {
        DWORD code = 0;
        if (GetExitCodeProcess(process.get(), &code) && code == STILL_ACTIVE) return true;
      }
    }
    return false;
  }

  std::wstring ProgramPath() const { return m_agentDirectory + L"\\Quillon.exe"; }

  // The launcher's "log the path" lines: one for each start it made.
  size_t StartsSince(sim::debug_journal::Mark mark) const {
    const std::wstring line = L"Cellwarden: " + ProgramPath();
    size_t starts = 0;
    for (const sim::debug_journal::Line& l : sim::debug_journal::ReadSince(mark)) {
      starts += l.pid == m_agent.id() && l.text == line;
    }
    return starts;
  }

  // Signals as "-ui" does and waits until the launcher has taken the
  // signal; it has then finished with every signal before.
  bool SignalTaken() { return SetEvent(m_findingVista.get()) && WaitConsumed(m_findingVista.get()); }

  kd::UniqueHandle m_findingVista;
};

TEST_F(SettingsLauncherTest, SignallingWhileTheSettingsWindowIsOpenStartsNothing) {
  // The user opened the settings program.
  ChildProcess settings;
  ASSERT_TRUE(settings.Start(ProgramPath(), L""));
  ASSERT_NE(testsupport::WaitForWindow(kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle, kGenerous),
            nullptr);
  const sim::debug_journal::Mark mark = sim::debug_journal::CurrentMark();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(SignalTaken());
  EXPECT_EQ(StartsSince(mark), 0u);
  EXPECT_EQ(SettingsWindowCount(), 1);

  // Once it is closed the next signal opens it again.
  PostMessageW(FindWindowW(kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle), WM_CLOSE, 0, 0);
  ASSERT_TRUE(settings.WaitExit(kGenerous, nullptr));
  ASSERT_TRUE(SetEvent(m_findingVista.get()));
  EXPECT_NE(testsupport::WaitForWindow(kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle, kGenerous),
            nullptr);
}

TEST_F(SettingsLauncherTest, UiOpensTheSettingsProgramOnceHoweverQuicklyItIsAskedTwice) {
  const sim::debug_journal::Mark mark = sim::debug_journal::CurrentMark();
  ChildProcess first;
  ChildProcess second;
  ASSERT_TRUE(first.Start(AgentPath(), L"-ui"));
  ASSERT_TRUE(second.Start(AgentPath(), L"-ui"));
  ASSERT_TRUE(first.WaitExit(kGenerous, nullptr));
  ASSERT_TRUE(second.WaitExit(kGenerous, nullptr));
  ASSERT_NE(testsupport::WaitForWindow(kd::names::kSettingsWindowClass, kd::names::kSettingsWindowTitle, kGenerous),
            nullptr);
  // Two more signals with the window open: the launcher is done with both
  // "-ui" signals and ignores these.
  ASSERT_TRUE(SignalTaken());
  ASSERT_TRUE(SignalTaken());
  // Each signal is taken once: a second start happens only when the first
  // program had not opened its window yet, and it ends at its mutex.
  const size_t starts = StartsSince(mark);
  EXPECT_GE(starts, 1u);
  EXPECT_LE(starts, 2u);
  EXPECT_EQ(SettingsWindowCount(), 1);
}

}  // namespace
