#include "agent_fixture.h"

#include "command_protocol.h"

#include <powrprof.h>
#include <shellapi.h>

#include "config_file.h"
#include "debug_journal.h"
#include "guid_text.h"
#include "mode_table.h"
#include "object_names.h"
#include "power_guids.h"
#include "registry_values.h"

namespace agenttest {

std::wstring AgentPath() { return testsupport::BuildDirectory() + L"\\sim\\Cellwarden.exe"; }

bool WaitForIni(const std::wstring& file, const wchar_t* section, const wchar_t* key, const wchar_t* expected) {
  const ULONGLONG deadline = GetTickCount64() + kGenerous;
  for (;;) {
    if (kd::config::ReadStringFrom(file, section, key, L"absent") == expected) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(50);
  }
}

std::vector<std::wstring> FirmwareArgs(Mark mark, const wchar_t* method) {
  std::vector<std::wstring> args;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"krvacpi" && e.event == L"request" && e.Get(L"method") == method) args.push_back(e.Get(L"arg"));
  }
  return args;
}

std::vector<int> StepWrites(Mark mark) {
  std::vector<int> writes;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"kgfnex" && e.event == L"request" && e.Get(L"sub") == L"4") {
      writes.push_back(std::stoi(e.Get(L"arg")));
    }
  }
  return writes;
}

bool IsFirmwareRequest(const Entry& e, const wchar_t* method, const wchar_t* arg) {
  return e.component == L"krvacpi" && e.event == L"request" && e.Get(L"method") == method && e.Get(L"arg") == arg;
}

bool IsStepWrite(const Entry& e, int index) {
  return e.component == L"kgfnex" && e.event == L"request" && e.Get(L"sub") == L"4" &&
         e.Get(L"arg") == std::to_wstring(index);
}

std::vector<Entry> PowerCalls(Mark mark, DWORD pid, const wchar_t* function) {
  std::vector<Entry> calls;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.pid == pid && e.component == L"powrprof" && e.event == function) calls.push_back(e);
  }
  return calls;
}

std::vector<std::wstring> NoticeCodes(Mark mark, const wchar_t* notice) {
  std::vector<std::wstring> codes;
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"osd" && e.event == L"command" && e.Get(L"notice") == notice) codes.push_back(e.Get(L"code"));
  }
  return codes;
}

std::wstring GuidName(const GUID& guid) { return kd::GuidToBareString(guid); }

std::wstring DesktopWallpaper() {
  wchar_t value[MAX_PATH] = L"";
  DWORD size = sizeof(value);
  RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ, nullptr, value, &size);
  return value;
}

bool TaskbarAutoHidden() {
  APPBARDATA data = {};
  data.cbSize = sizeof(data);
  return (SHAppBarMessage(ABM_GETSTATE, &data) & ABS_AUTOHIDE) != 0;
}

GUID ActiveScheme() {
  GUID* active = nullptr;
  GUID result = {};
  if (PowerGetActiveScheme(nullptr, &active) == ERROR_SUCCESS && active) {
    result = *active;
    LocalFree(active);
  }
  return result;
}

void AgentProcessTest::SetUp() { ASSERT_TRUE(sim::ResetMachine(m_profile)); }

void RunningAgentTest::SetUp() {
  AgentProcessTest::SetUp();
  DeleteFileW(kd::config::PrimaryConfigPath().c_str());
  if (m_agentDirectory.empty()) m_agentDirectory = testsupport::BuildDirectory() + L"\\sim";
  m_localConfig = m_agentDirectory + L"\\Q5N.INI";
  DeleteFileW(m_localConfig.c_str());
}

void RunningAgentTest::TearDown() {
  if (m_agent.IsRunning()) CloseAgent();
  kd::reg::DeleteValue(kd::reg::kShowDMsg);
  kd::reg::DeleteValue(kd::reg::kOcByHotKey);
  DeleteFileW(m_localConfig.c_str());
}

HWND RunningAgentTest::StartAgent() {
  if (!m_agent.Start(m_agentDirectory + L"\\Cellwarden.exe", L"")) return nullptr;
  HWND window = testsupport::WaitForWindow(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle, kGenerous);
  // The window exists from the first step of start-up; it answers once the
  // agent is in its message loop.
  DWORD_PTR result = 0;
  if (window && !SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kGenerous, &result)) return nullptr;
  return window;
}

bool RunningAgentTest::CloseAgent() {
  HWND window = FindWindowW(kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle);
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  return m_agent.WaitExit(kGenerous, nullptr);
}

void ModeAgentTest::SetUp() {
  RunningAgentTest::SetUp();
  kd::reg::DeleteValue(kd::reg::kBootDelay);
}

void ModeAgentTest::TearDown() {
  RunningAgentTest::TearDown();
  kd::reg::DeleteValue(kd::reg::kBootDelay);
}

void ModeAgentTest::Ini(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  kd::config::WriteStringTo(m_localConfig, section, key, value);
}

std::wstring ModeAgentTest::ReadIni(const wchar_t* section, const wchar_t* key) {
  return kd::config::ReadStringFrom(m_localConfig, section, key, L"absent");
}

void ModeAgentTest::Provisioned() { Ini(L"Q5N", L"INIT", L"1"); }

bool ModeAgentTest::MakeScheme(int mode) {
  const kd::modes::ModeInfo* info = kd::modes::FindMode(mode);
  GUID target = info->scheme;
  GUID* created = &target;
  const DWORD rc = PowerDuplicateScheme(nullptr, &info->baseScheme, &created);
  if (created != &target) LocalFree(created);
  // A test may have made it already to write values into it first.
  return rc == ERROR_SUCCESS || rc == ERROR_ALREADY_EXISTS;
}

bool ModeAgentTest::MakeAllSchemes() {
  for (int mode = 1; mode <= kd::modes::kModeCount; ++mode) {
    if (!MakeScheme(mode)) return false;
  }
  return true;
}

bool ModeAgentTest::Activate(int mode) {
  return PowerSetActiveScheme(nullptr, &kd::modes::FindMode(mode)->scheme) == ERROR_SUCCESS;
}

bool ModeAgentTest::Start() {
  const Mark mark = sim::journal::CurrentMark();
  m_window = StartAgent();
  if (m_window == nullptr) return false;
  const std::wstring powerSource = GuidName(kd::power::kNotifyPowerSource);
  const DWORD pid = m_agent.id();
  return sim::journal::WaitFor(
             mark,
             [&](const Entry& e) {
               return e.pid == pid && e.component == L"powernotify" && e.event == L"deliver" &&
                      e.Get(L"setting") == powerSource;
             },
             kGenerous) &&
         AgentIdle();
}

bool ModeAgentTest::RequestMode(int mode) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(m_window, WM_COMMAND, kd::protocol::ApplyModeParam(mode), 0, SMTO_NORMAL, kGenerous,
                             &result) != 0;
}

bool ModeAgentTest::AgentIdle() {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(m_window, WM_NULL, 0, 0, SMTO_NORMAL, kGenerous, &result) != 0;
}

bool ModeAgentTest::WaitForActivation(Mark mark, int mode) {
  const DWORD pid = m_agent.id();
  const std::wstring scheme = GuidName(kd::modes::FindMode(mode)->scheme);
  return sim::journal::WaitFor(
      mark,
      [&](const Entry& e) {
        return e.pid == pid && e.event == L"PowerSetActiveScheme" && e.Get(L"scheme") == scheme &&
               e.Get(L"rc") == L"0";
      },
      kGenerous);
}

bool ModeAgentTest::PressModeKeyUntilTaken() {
  const ULONGLONG deadline = GetTickCount64() + kGenerous;
  while (GetTickCount64() < deadline) {
    const sim::debug_journal::Mark mark = sim::debug_journal::CurrentMark();
    if (!PostMessageW(m_window, WM_COMMAND, kd::protocol::ModeHotKeyParam(), 0)) return false;
    sim::debug_journal::Line done;
    if (!sim::debug_journal::WaitFor(
            mark, [](const sim::debug_journal::Line& l) { return l.text == L"Cellwarden: MYWM_KEY_NOTIFY 99"; },
            kGenerous, &done)) {
      return false;
    }
    // A taken press shows the mode notice before the handler ends.
    for (const sim::debug_journal::Line& l : sim::debug_journal::ReadSince(mark)) {
      if (l.text.rfind(L"Cellwarden: OSD, ", 0) == 0) return true;
    }
    Sleep(200);
  }
  return false;
}

bool ModeAgentTest::StartNotices() {
  return m_notices.Start(testsupport::BuildDirectory() + L"\\sim\\notebook\\RAROVE2.exe", L"") &&
         testsupport::WaitForWindow(kd::names::kOsdWindowClass, kd::names::kOsdWindowTitle, kGenerous) != nullptr;
}

}  // namespace agenttest
