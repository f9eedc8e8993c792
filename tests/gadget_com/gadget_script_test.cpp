// The gadgets' own switch script as the client of Orbelle: Wine's script
// host runs it (JScript, objects created by ProgID) against the notebook's
// firmware, and the test answers the confirmation box as a user would.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "firmware_values.h"
#include "orbelle_fixture.h"
#include "outside_support.h"
#include "process_helpers.h"

namespace orbelletest {
namespace {

class GadgetScriptTest : public OrbelleTest {
 protected:
  // Runs the driver on a gadget package of the sim build until it ends; the
  // user answers its box with the button when a caption is given.
  outside::Run RunDriver(const wchar_t* gadget, const wchar_t* feature, const wchar_t* action,
                         const wchar_t* boxCaption = nullptr, int button = IDCANCEL) {
    const std::wstring build = testsupport::BuildDirectory();
    std::wstring arguments = L"//nologo //B \"" + build + L"\\tests\\gadget_driver.js\" \"" + build + L"\\sim\\" +
                             gadget + L"\" " + feature + L" " + action;
    std::atomic<bool> answered{boxCaption == nullptr};
    std::thread user;
    if (boxCaption != nullptr) user = std::thread([&] { answered = AnswerBox(boxCaption, button); });
    outside::Run run = outside::RunPumping(L"C:\\windows\\system32\\cscript.exe", arguments);
    if (user.joinable()) user.join();
    EXPECT_TRUE(answered) << "no box answered";
    return run;
  }
  // The code the driver wrote out.
  static DWORD Reported(const outside::Run& run) { return std::strtoul(run.out.c_str(), nullptr, 10); }
};

TEST_F(GadgetScriptTest, GadgetsReadTheirSwitchFromTheStepInForce) {
  struct Row {
    const wchar_t* gadget;
    const wchar_t* feature;
    DWORD step;
    DWORD code;  // step * 10 + 1 when shown on
  } rows[] = {{L"Q5N.Zenthra.Gadget", L"zenthra", 1, 10},
              {L"Q5N.Zenthra.Gadget", L"zenthra", 3, 31},
              {L"Q5N.Quovi.Gadget", L"quovi", 4, 41},
              {L"Q5N.Quovi.Gadget", L"quovi", 2, 20}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    ResetNotebook({{SIM_FW_STEP, row.step}});
    EXPECT_EQ(RunDriver(row.gadget, row.feature, L"read").exitCode, row.code);
  }
}

TEST_F(GadgetScriptTest, ZenthraGadgetSwitchesOnAfterTheUserConfirms) {
  ResetNotebook({{SIM_FW_OC_TYPE, 1}, {SIM_FW_CAPABILITIES, 0x0C}});
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  const outside::Run run = RunDriver(L"Q5N.Zenthra.Gadget", L"zenthra", L"toggle", L"VELK Zenthra", IDOK);
  EXPECT_EQ(Reported(run), 12u);  // step 1, off, switch started
  const sim::journal::Entry complete = WaitForShutdownComplete(mark);
  EXPECT_EQ(complete.Get(L"action"), L"restart");
  EXPECT_EQ(complete.Get(L"result"), L"started");
  // The script quits with its code once its switch has run, unless the
  // restart's session end came first and ended it with the other programs.
  bool ended = false;
  for (const auto& e : Entries(mark, L"machine", L"program-ended", L"name", L"cscript.exe")) {
    ended = ended || e.Get(L"by") == L"terminated";
  }
  EXPECT_EQ(run.exitCode, ended ? kEndedBySessionEnd : 12u);
  const auto writes = Entries(mark, L"kgfnex", L"request", L"sub", L"4");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].Get(L"arg"), L"3");
  EXPECT_EQ(Entries(mark, L"power", L"InitiateSystemShutdownExW", L"action", L"restart").size(), 1u);
}

TEST_F(GadgetScriptTest, QuoviGadgetCancelledWritesNothing) {
  ResetNotebook({{SIM_FW_DC_TYPE, 3}, {SIM_FW_STEP, 4}});
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  const outside::Run run = RunDriver(L"Q5N.Quovi.Gadget", L"quovi", L"toggle", L"VELK Ostrel", IDCANCEL);
  EXPECT_EQ(run.exitCode, 43u);  // step 4, on, switch started
  EXPECT_TRUE(Entries(mark, L"kgfnex", L"request", L"sub", L"4").empty());
  EXPECT_TRUE(Entries(mark, L"power", L"SetSuspendState").empty());
}

}  // namespace
}  // namespace orbelletest
