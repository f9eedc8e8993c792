// The gadgets' own switch script as the client of Orbelle: Wine's script
// host runs it (JScript, objects created by ProgID) against the notebook's
// firmware, and the test answers the confirmation box as a user would.
#include <windows.h>

#include <gtest/gtest.h>

#include "firmware_values.h"
#include "orbelle_fixture.h"
#include "process_helpers.h"

namespace orbelletest {
namespace {

class GadgetScriptTest : public OrbelleTest {
 protected:
  // Starts the driver on a gadget package of the sim build.
  bool StartDriver(const wchar_t* gadget, const wchar_t* feature, const wchar_t* action) {
    const std::wstring build = testsupport::BuildDirectory();
    std::wstring arguments = L"//nologo //B \"" + build + L"\\tests\\gadget_driver.js\" \"" + build + L"\\sim\\" +
                             gadget + L"\" " + feature + L" " + action;
    return m_script.Start(L"C:\\windows\\system32\\cscript.exe", arguments);
  }
  DWORD WaitExit() {
    DWORD code = 0xDEAD;
    EXPECT_TRUE(PumpUntil([&] { return !m_script.IsRunning(); }));
    m_script.WaitExit(kGenerous, &code);
    return code;
  }

  testsupport::ChildProcess m_script;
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
    ASSERT_TRUE(StartDriver(row.gadget, row.feature, L"read"));
    EXPECT_EQ(WaitExit(), row.code);
  }
}

TEST_F(GadgetScriptTest, ZenthraGadgetSwitchesOnAfterTheUserConfirms) {
  ResetNotebook({{SIM_FW_OC_TYPE, 1}, {SIM_FW_CAPABILITIES, 0x0C}});
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(StartDriver(L"Q5N.Zenthra.Gadget", L"zenthra", L"toggle"));
  ASSERT_TRUE(AnswerBox(L"VELK Zenthra", IDOK));
  EXPECT_EQ(WaitExit(), 12u);  // step 1, off, switch started
  const auto writes = Entries(mark, L"kgfnex", L"request", L"sub", L"4");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].Get(L"arg"), L"3");
  EXPECT_EQ(Entries(mark, L"power", L"InitiateSystemShutdownExW", L"action", L"restart").size(), 1u);
}

TEST_F(GadgetScriptTest, QuoviGadgetCancelledWritesNothing) {
  ResetNotebook({{SIM_FW_DC_TYPE, 3}, {SIM_FW_STEP, 4}});
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  ASSERT_TRUE(StartDriver(L"Q5N.Quovi.Gadget", L"quovi", L"toggle"));
  ASSERT_TRUE(AnswerBox(L"VELK Ostrel", IDCANCEL));
  EXPECT_EQ(WaitExit(), 43u);  // step 4, on, switch started
  EXPECT_TRUE(Entries(mark, L"kgfnex", L"request", L"sub", L"4").empty());
  EXPECT_TRUE(Entries(mark, L"power", L"SetSuspendState").empty());
}

}  // namespace
}  // namespace orbelletest
