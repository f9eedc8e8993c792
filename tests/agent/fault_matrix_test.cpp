// Every failure the virtual notebook can inject, each against a running
// agent (and the settings program where it is concerned): the mode key
// still works, the failure has its own outcome, nothing crashes and the
// configuration file and power schemes hold what they held.
#include <gtest/gtest.h>
#include <windows.h>

#include <powrprof.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "agent_fixture.h"
#include "debug_journal.h"
#include "firmware_values.h"
#include "guid_text.h"
#include "machine_profile.h"
#include "mode_table.h"
#include "object_names.h"
#include "power_events.h"
#include "process_helpers.h"
#include "registry_values.h"

namespace {

using agenttest::Entry;
using agenttest::kGenerous;
using agenttest::Mark;

constexpr WPARAM kBoostKey = 112;
constexpr wchar_t kSidebarClass[] = L"SideBar_HTMLHostWindow";

// One machine value written to inject the failure.
struct Injection {
  const wchar_t* section;
  const wchar_t* name;
  DWORD number;
  const wchar_t* text = nullptr;
};

bool Inject(const std::vector<Injection>& values) {
  for (const Injection& v : values) {
    const bool ok = v.text ? sim::WriteMachineString(v.section, v.name, v.text)
                           : sim::WriteMachineDword(v.section, v.name, v.number);
    if (!ok) return false;
  }
  return true;
}

bool Journalled(Mark mark, const std::function<bool(const Entry&)>& predicate) {
  return sim::journal::WaitFor(mark, predicate, kGenerous);
}

bool Logged(sim::debug_journal::Mark mark, const std::wstring& text) {
  return sim::debug_journal::WaitFor(
      mark, [&](const sim::debug_journal::Line& l) { return l.text == text; }, kGenerous);
}

bool NoneJournalled(Mark mark, const std::function<bool(const Entry&)>& predicate) {
  for (const Entry& e : sim::journal::ReadSince(mark)) {
    if (predicate(e)) return false;
  }
  return true;
}

// The file's lines, but those of the keys named, as a person comparing two
// copies would see them.
std::multiset<std::string> FileLines(const std::wstring& path, const std::vector<std::string>& leaveOut) {
  std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
  std::multiset<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    bool left = false;
    for (const std::string& key : leaveOut) left = left || line.rfind(key + "=", 0) == 0;
    if (!left) lines.insert(line);
  }
  return lines;
}

// The schemes and every value of the suite's four: what a mode application
// must leave as it found it.
std::set<std::wstring> SchemeContents() {
  std::set<std::wstring> contents;
  GUID scheme;
  DWORD size = sizeof(scheme);
  for (ULONG i = 0; PowerEnumerate(nullptr, nullptr, nullptr, ACCESS_SCHEME, i, reinterpret_cast<UCHAR*>(&scheme),
                                   &size) == ERROR_SUCCESS;
       ++i, size = sizeof(scheme)) {
    contents.insert(kd::GuidToBareString(scheme));
  }
  for (int mode = 1; mode <= kd::modes::kModeCount; ++mode) {
    const GUID* s = &kd::modes::FindMode(mode)->scheme;
    GUID group;
    size = sizeof(group);
    for (ULONG g = 0; PowerEnumerate(nullptr, s, nullptr, ACCESS_SUBGROUP, g, reinterpret_cast<UCHAR*>(&group),
                                     &size) == ERROR_SUCCESS;
         ++g, size = sizeof(group)) {
      GUID setting;
      DWORD settingSize = sizeof(setting);
      for (ULONG k = 0; PowerEnumerate(nullptr, s, &group, ACCESS_INDIVIDUAL_SETTING, k,
                                       reinterpret_cast<UCHAR*>(&setting), &settingSize) == ERROR_SUCCESS;
           ++k, settingSize = sizeof(setting)) {
        DWORD ac = 0, dc = 0;
        PowerReadACValueIndex(nullptr, s, &group, &setting, &ac);
        PowerReadDCValueIndex(nullptr, s, &group, &setting, &dc);
        contents.insert(std::to_wstring(mode) + L" " + kd::GuidToBareString(setting) + L" " + std::to_wstring(ac) +
                        L"/" + std::to_wstring(dc));
      }
    }
  }
  return contents;
}

bool IsRequest(const Entry& e, const wchar_t* method) {
  return e.component == L"krvacpi" && e.event == L"request" && e.Get(L"method") == method;
}
bool Failed(const Entry& e) { return e.Get(L"status") != L"0x0"; }

std::wstring SidebarProgram() {
  wchar_t programFiles[MAX_PATH] = L"";
  ::SHGetSpecialFolderPathW(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE);
  return std::wstring(programFiles) + L"\\Windows Sidebar\\sidebar.exe";
}

class FaultMatrixTest;

// What one failure must lead to, beyond the mode key working: checked
// after the key's application; may work the machine further first.
using Outcome = std::function<void(FaultMatrixTest&, Mark, sim::debug_journal::Mark)>;

struct Fault {
  const char* name;
  const wchar_t* profile;
  std::vector<Injection> atStart;       // before the agent starts
  std::vector<Injection> whileRunning;  // once it runs
  Outcome outcome;
  // Keys of the configuration file the failure's own outcome writes.
  std::vector<std::string> iniKeys = {};
};

class FaultMatrixTest : public agenttest::ModeAgentTest {
 public:
  // What the outcomes work the agent with.
  using ModeAgentTest::AgentIdle;
  using ModeAgentTest::m_window;
  using ModeAgentTest::RequestMode;
  using ModeAgentTest::WaitForActivation;

  // A provisioned notebook in mode 2 with the user's values in the file,
  // the notice program and the agent running.
  void StartProvisioned(const Fault& fault) {
    ASSERT_TRUE(sim::ResetMachine(fault.profile));
    DeleteFileW(m_localConfig.c_str());
    ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kShowDMsg, 1));
    // Every application asks for its step, not only the first.
    ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kBootDelay, 0));
    ASSERT_TRUE(MakeAllSchemes());
    ASSERT_TRUE(Activate(kd::modes::kModeEntertainment));
    Provisioned();
    Ini(L"QUIETOFFICE", L"ACCPU", L"1");
    Ini(L"QUIETOFFICE", L"ACCPU1", L"3");
    Ini(L"QUIETOFFICE", L"ACDOWNCLOCK", L"1");
    Ini(L"QUIETOFFICE", L"ACDevice3", L"0");
    Ini(L"HIGHPERFORMANCE", L"ACOVERCLOCK", L"2");
    ASSERT_TRUE(Inject(fault.atStart));
    ASSERT_TRUE(StartNotices());
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Inject(fault.whileRunning));
  }

  void Run(const Fault& fault) {
    SCOPED_TRACE(fault.name);
    StartProvisioned(fault);
    if (HasFatalFailure()) return;
    const std::multiset<std::string> iniBefore = FileLines(m_localConfig, fault.iniKeys);
    const std::set<std::wstring> schemesBefore = SchemeContents();

    const Mark mark = sim::journal::CurrentMark();
    const sim::debug_journal::Mark debugMark = sim::debug_journal::CurrentMark();
    ASSERT_TRUE(PressModeKeyUntilTaken());
    EXPECT_TRUE(WaitForActivation(mark, kd::modes::kModeQuietOffice));
    const int partsBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    fault.outcome(*this, mark, debugMark);
    if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != partsBefore) {
      // The programs' own account of the failed case.
      for (const sim::debug_journal::Line& line : sim::debug_journal::ReadSince(debugMark)) {
        std::printf("%ls\t%ls\n", line.process.c_str(), line.text.c_str());
      }
    }

    EXPECT_TRUE(AgentIdle());
    EXPECT_TRUE(m_agent.IsRunning());
    const std::multiset<std::string> iniAfter = FileLines(m_localConfig, fault.iniKeys);
    std::vector<std::string> gone, added;
    std::set_difference(iniBefore.begin(), iniBefore.end(), iniAfter.begin(), iniAfter.end(), std::back_inserter(gone));
    std::set_difference(iniAfter.begin(), iniAfter.end(), iniBefore.begin(), iniBefore.end(), std::back_inserter(added));
    EXPECT_TRUE(gone.empty() && added.empty()) << "lines gone: " << ::testing::PrintToString(gone)
                                               << " lines added: " << ::testing::PrintToString(added);
    EXPECT_EQ(SchemeContents(), schemesBefore);
    EXPECT_TRUE(CloseAgent()) << "the agent did not end";
  }

  // The settings program opens beside the agent, shows its dialog and
  // closes again on Cancel.
  void SettingsProgramOpensAndCloses() {
    testsupport::ChildProcess quillon;
    EXPECT_NE(testsupport::OpenSettingsProgram(quillon, kGenerous), nullptr);
    EXPECT_TRUE(testsupport::CancelSettingsProgram(quillon, kGenerous));
    DWORD code = 1;
    EXPECT_TRUE(quillon.WaitExit(0, &code));
    EXPECT_EQ(code, 0u);
  }

  // Battery Saving on battery, where the scheme asks for DPST and a hidden
  // Sidebar; the Sidebar runs when startSidebar says so.
  void BatterySavingOnBattery(bool startSidebar) {
    if (startSidebar) {
      ASSERT_TRUE(m_sidebar.Start(SidebarProgram(), L""));
      ASSERT_NE(testsupport::WaitForWindow(kSidebarClass, nullptr, kGenerous), nullptr);
    }
    ASSERT_TRUE(sim::SetPowerSource({false, true, 60}));
    const Mark mark = sim::journal::CurrentMark();
    ASSERT_TRUE(RequestMode(kd::modes::kModeBatterySaving));
    EXPECT_TRUE(WaitForActivation(mark, kd::modes::kModeBatterySaving));
  }

  void TearDown() override {
    if (HWND sidebar = ::FindWindowW(kSidebarClass, nullptr)) ::PostMessageW(sidebar, WM_CLOSE, 0, 0);
    m_sidebar.WaitExit(kGenerous, nullptr);
    ModeAgentTest::TearDown();
  }

  testsupport::ChildProcess m_sidebar;
};

// The processor limit of Quiet Office on mains in the test's file.
constexpr wchar_t kQuietLimit[] = L"0x3";

const Fault kFaults[] = {
    {"the mode method fails", sim::kDefaultProfile, {}, {{SIM_FW_SECTION, L"FailSPGS", 1}},
     [](FaultMatrixTest&, Mark mark, sim::debug_journal::Mark) {
       EXPECT_TRUE(Journalled(mark, [](const Entry& e) { return IsRequest(e, L"SPGS") && Failed(e); }));
     }},
    {"the processor-limit method fails", sim::kDefaultProfile, {}, {{SIM_FW_SECTION, L"FailPSTC", 1}},
     [](FaultMatrixTest&, Mark mark, sim::debug_journal::Mark) {
       EXPECT_TRUE(Journalled(mark, [](const Entry& e) { return IsRequest(e, L"PSTC") && Failed(e); }));
       EXPECT_NE(sim::ReadMachineDword(SIM_FW_SECTION, SIM_FW_PROCESSOR_LIMIT, 0), 3u);
     }},
    {"the firmware refuses the processor limit", sim::kDefaultProfile, {}, {{SIM_FW_SECTION, SIM_FW_PSTC_LIMIT_ERROR, 5}},
     [](FaultMatrixTest&, Mark mark, sim::debug_journal::Mark) {
       EXPECT_TRUE(Journalled(mark, [](const Entry& e) { return IsRequest(e, L"PSTC") && e.Get(L"arg") == kQuietLimit; }));
     },
     {"PSTC"}},
    {"the mode light fails", sim::kDefaultProfile, {}, {{SIM_FW_SECTION, L"FailSALE", 1}},
     [](FaultMatrixTest&, Mark mark, sim::debug_journal::Mark) {
       EXPECT_TRUE(Journalled(mark, [](const Entry& e) { return IsRequest(e, L"SALE") && Failed(e); }));
     }},
    {"the firmware answers late", sim::kDefaultProfile, {}, {{SIM_FW_SECTION, L"ReplyDelaySPGS", 3000},
                                                             {SIM_FW_SECTION, L"ReplyDelaySALE", 3000}},
     [](FaultMatrixTest&, Mark mark, sim::debug_journal::Mark) {
       EXPECT_TRUE(Journalled(mark, [](const Entry& e) { return IsRequest(e, L"SPGS") && e.Get(L"arg") == L"0x5"; }));
     }},
    {"the firmware answers with odd lengths", sim::kDefaultProfile, {}, {{SIM_FW_SECTION, L"ReplyLengthPSTC", 97},
                                                                         {SIM_FW_SECTION, L"ReplyLengthSALE", 3}},
     [](FaultMatrixTest&, Mark mark, sim::debug_journal::Mark) {
       EXPECT_TRUE(Journalled(mark, [](const Entry& e) { return IsRequest(e, L"PSTC") && e.Get(L"length") == L"97"; }));
     }},
    {"no generic-function service", L"no-service", {}, {},
     [](FaultMatrixTest& t, Mark mark, sim::debug_journal::Mark) {
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeHighPerformance));
       EXPECT_TRUE(t.AgentIdle());
       EXPECT_TRUE(agenttest::StepWrites(mark).empty());
       t.SettingsProgramOpensAndCloses();
     }},
    {"the service lacks its interface", sim::kDefaultProfile, {{SIM_FW_SECTION, SIM_FW_INTERFACE_REFUSED, 1}}, {},
     [](FaultMatrixTest& t, Mark mark, sim::debug_journal::Mark) {
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeHighPerformance));
       EXPECT_TRUE(t.AgentIdle());
       EXPECT_TRUE(agenttest::StepWrites(mark).empty());
       t.SettingsProgramOpensAndCloses();
     }},
    {"the service refuses to identify", sim::kDefaultProfile, {{SIM_FW_SECTION, SIM_FW_IDENTIFY_STATUS, 1}}, {},
     [](FaultMatrixTest& t, Mark mark, sim::debug_journal::Mark) {
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeHighPerformance));
       EXPECT_TRUE(t.AgentIdle());
       EXPECT_TRUE(agenttest::StepWrites(mark).empty());
     }},
    {"the service refuses its capabilities", sim::kDefaultProfile, {{SIM_FW_SECTION, SIM_FW_CAPABILITY_STATUS, 1}}, {},
     [](FaultMatrixTest& t, Mark mark, sim::debug_journal::Mark) {
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeHighPerformance));
       EXPECT_TRUE(t.AgentIdle());
       EXPECT_TRUE(agenttest::StepWrites(mark).empty());
     }},
    {"the service refuses every step", sim::kDefaultProfile, {}, {{SIM_FW_SECTION, SIM_FW_SET_REFUSE_CODE, 0x12}},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) {
       const Mark mark = sim::journal::CurrentMark();
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeHighPerformance));
       EXPECT_TRUE(t.WaitForActivation(mark, kd::modes::kModeHighPerformance));
       EXPECT_TRUE(NoneJournalled(mark, [](const Entry& e) { return e.component == L"firmware" && e.event == L"step"; }));
       EXPECT_EQ(sim::ReadMachineDword(SIM_FW_SECTION, SIM_FW_STEP, 0), 1u);
     }},
    {"the service cannot read its tables", sim::kDefaultProfile, {}, {{SIM_FW_SECTION, SIM_FW_READ_STATUS, 1}},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) {
       const Mark mark = sim::journal::CurrentMark();
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeHighPerformance));
       EXPECT_TRUE(t.WaitForActivation(mark, kd::modes::kModeHighPerformance));
       t.SettingsProgramOpensAndCloses();
     },
     {"TURBO"}},
    {"the service answers past the caller's patience", sim::kDefaultProfile, {},
     {{SIM_FW_SECTION, SIM_FW_SERVICE_DELAY, 5000}},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) {
       // Two step requests in a row: the second finds the first still
       // waiting for the service.
       for (int mode : {kd::modes::kModeHighPerformance, kd::modes::kModeBatterySaving}) {
         const Mark again = sim::journal::CurrentMark();
         EXPECT_TRUE(t.RequestMode(mode));
         EXPECT_TRUE(t.WaitForActivation(again, mode));
       }
     }},
    {"the service never answers", sim::kDefaultProfile, {{SIM_FW_SECTION, SIM_FW_SERVICE_DELAY, 600000}}, {},
     [](FaultMatrixTest& t, Mark mark, sim::debug_journal::Mark) {
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeHighPerformance));
       EXPECT_TRUE(t.WaitForActivation(mark, kd::modes::kModeHighPerformance));
       t.SettingsProgramOpensAndCloses();
     }},
    {"devices that cannot be switched", sim::kDefaultProfile, {}, {{L"Devices", L"Stuck", 0x0579}},
     [](FaultMatrixTest&, Mark mark, sim::debug_journal::Mark) {
       EXPECT_TRUE(Journalled(mark, [](const Entry& e) {
         return e.component == L"hubrix" && e.event == L"SetStatus" && e.Get(L"outcome") == L"stuck";
       }));
     }},
    {"the device library hangs", sim::kDefaultProfile, {}, {{L"Devices", L"SwitchDelayMs", 60000}},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) {
       const Mark again = sim::journal::CurrentMark();
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeBatterySaving));
       EXPECT_TRUE(t.WaitForActivation(again, kd::modes::kModeBatterySaving));
     }},
    {"no GPU library", L"no-nvapi", {}, {},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) {
       const Mark again = sim::journal::CurrentMark();
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeHighPerformance));
       EXPECT_TRUE(t.WaitForActivation(again, kd::modes::kModeHighPerformance));
     }},
    {"the GPU library fails to start", L"two-gpus", {{L"Gpu", L"InitializeStatus", static_cast<DWORD>(-1)}}, {},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) {
       const Mark again = sim::journal::CurrentMark();
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeHighPerformance));
       EXPECT_TRUE(t.WaitForActivation(again, kd::modes::kModeHighPerformance));
       EXPECT_TRUE(NoneJournalled(again, [](const Entry& e) { return e.component == L"gpu"; }));
     }},
    {"the GPU library cannot list its GPUs", L"two-gpus", {{L"Gpu", L"EnumStatus", static_cast<DWORD>(-6)}}, {},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) {
       const Mark again = sim::journal::CurrentMark();
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeHighPerformance));
       EXPECT_TRUE(t.WaitForActivation(again, kd::modes::kModeHighPerformance));
       EXPECT_TRUE(NoneJournalled(again, [](const Entry& e) { return e.component == L"gpu"; }));
     }},
    {"the GPU driver refuses a performance state", L"two-gpus", {}, {{L"Gpu", L"PstateStatus", static_cast<DWORD>(-1)}},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) {
       const Mark again = sim::journal::CurrentMark();
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeHighPerformance));
       EXPECT_TRUE(t.WaitForActivation(again, kd::modes::kModeHighPerformance));
       EXPECT_TRUE(NoneJournalled(again, [](const Entry& e) { return e.component == L"gpu"; }));
     }},
    {"the power manager refuses information", sim::kDefaultProfile, {}, {{L"Power", L"InformationStatus", 0xC0000022}},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) {
       const Mark again = sim::journal::CurrentMark();
       ASSERT_TRUE(sim::SetPowerSource({false, true, 60}));
       EXPECT_TRUE(t.RequestMode(kd::modes::kModeEntertainment));
       EXPECT_TRUE(t.WaitForActivation(again, kd::modes::kModeEntertainment));
       ASSERT_TRUE(sim::SetPowerSource({true, true, 60}));
     }},
    {"the shut-down right is taken away", sim::kDefaultProfile,
     {{SIM_FW_SECTION, SIM_FW_OC_TYPE, 1}, {L"Session", L"RemovedPrivileges", 0, SE_SHUTDOWN_NAME}}, {},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) {
       // Zenthra after a restart, agreed beforehand: the step is set and
       // the restart refused.
       ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kDontShowZenthraMsg, 1));
       const Mark again = sim::journal::CurrentMark();
       const sim::debug_journal::Mark lines = sim::debug_journal::CurrentMark();
       EXPECT_TRUE(PostMessageW(t.m_window, RegisterWindowMessageW(kd::names::kHotkeyMessage), kBoostKey, 0));
       EXPECT_TRUE(Logged(lines, L"Cellwarden: ExitWindowsEx failed"));
       EXPECT_TRUE(Journalled(again, [](const Entry& e) { return agenttest::IsStepWrite(e, 3); }));
       EXPECT_TRUE(NoneJournalled(again, [](const Entry& e) { return e.event == L"shutdown-begin"; }));
       kd::reg::DeleteValue(kd::reg::kDontShowZenthraMsg);
     }},
    {"no Task Scheduler", sim::kDefaultProfile, {}, {{L"TaskScheduler", L"ConnectError", 0x80070426}},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) {
       const Mark again = sim::journal::CurrentMark();
       t.BatterySavingOnBattery(true);
       EXPECT_TRUE(Journalled(again, [](const Entry& e) {
         return e.component == L"task-scheduler" && e.event == L"connect" && e.Get(L"hr") == L"0x80070426";
       }));
       EXPECT_TRUE(NoneJournalled(again, [](const Entry& e) { return e.component == L"glimwick"; }));
     }},
    {"no Sidebar running", sim::kDefaultProfile, {}, {},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) {
       const Mark again = sim::journal::CurrentMark();
       t.BatterySavingOnBattery(false);
       EXPECT_TRUE(Journalled(again, [](const Entry& e) { return e.component == L"glimwick" && e.event == L"dpst"; }));
     }},
    {"no WMI", sim::kDefaultProfile, {}, {{L"Wmi", L"ConnectError", 0x80070422}},
     [](FaultMatrixTest& t, Mark, sim::debug_journal::Mark) { t.SettingsProgramOpensAndCloses(); },
     {"TURBO"}},
};

TEST_F(FaultMatrixTest, EveryInjectedFailureIsSurvived) {
  for (const Fault& fault : kFaults) {
    Run(fault);
    // What a failed case left running.
    if (m_agent.IsRunning()) {
      TerminateProcess(m_agent.handle(), 1);
      m_agent.WaitExit(kGenerous, nullptr);
    }
    if (HWND sidebar = ::FindWindowW(kSidebarClass, nullptr)) ::PostMessageW(sidebar, WM_CLOSE, 0, 0);
    m_sidebar.WaitExit(kGenerous, nullptr);
    DeleteFileW(m_localConfig.c_str());
  }
}

}  // namespace
