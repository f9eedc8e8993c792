// COverClock on the virtual notebook: the worker's start-up, each Set call
// with what reaches the firmware and the notification, refusals and their
// errors, and the reading calls with their fallbacks. This program runs
// without an NVIDIA library beside it; the GPU steps have their own.
#include "over_clock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "firmware.h"
#include "machine_profile.h"
#include "overclock_fixture.h"
#include "registry_values.h"
#include "unique_handle.h"

namespace overclock_test {
namespace {

using Writes = std::vector<int>;

// Each row resets the notebook and sets both firmware values before the object is made, since
// start-up reads them only then. The rows show 0x04 giving OC 1, 0x08 OC 2, 0x10 DC 1, 0x20 DC 2
// and 0x40 one auto step; 0x7C sets all five bits and gives 2, 2, 1. The static bit 0x04 counts
// only beside OC 1 and 0x08 only beside OC 2.
TEST_F(OverClockTest, StartUpDecodesTheCapabilityBitsInOrder) {
  struct Row {
    DWORD capabilities, staticBits;
    unsigned long oc, dc, autoStep;
    int staticOc;
  } rows[] = {
      {0x00, 0x00, 0, 0, 0, 0}, {0x04, 0x00, 1, 0, 0, 0}, {0x08, 0x00, 2, 0, 0, 0},
      {0x0C, 0x00, 2, 0, 0, 0},  // OC 2 overwrites OC 1
      {0x10, 0x00, 0, 1, 0, 0}, {0x30, 0x00, 0, 2, 0, 0}, {0x20, 0x00, 0, 2, 0, 0},
      {0x40, 0x00, 0, 0, 1, 0}, {0x7C, 0x00, 2, 2, 1, 0}, {0x04, 0x04, 1, 0, 0, 1},
      {0x0C, 0x04, 2, 0, 0, 1},  // OC 2 without its static bit keeps OC 1's
      {0x08, 0x04, 2, 0, 0, 0},  // a static bit of a missing step counts for nothing
      {0x0C, 0x08, 2, 0, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "caps 0x" << std::hex << row.capabilities << " static 0x" << row.staticBits);
    Reset(sim::kDefaultProfile);
    SetFirmware(SIM_FW_CAPABILITIES, row.capabilities);
    SetFirmware(SIM_FW_STATIC_BITS, row.staticBits);
    COverClock oc(m_window, kNotifyMessage);
    EXPECT_EQ(oc.GetLastError(), 0u);
    EXPECT_EQ(oc.GetOCStepCount(), row.oc);
    EXPECT_EQ(oc.GetDCStepCount(), row.dc);
    EXPECT_EQ(oc.GetAutoStepCount(), row.autoStep);
    EXPECT_EQ(oc.IsStaticOC(), row.staticOc);
    // The capabilities are logged in decimal, so 0x7C shows as "BIOS 124".
    EXPECT_TRUE(HasLine(L"vantor DLL: BIOS " + std::to_wstring(row.capabilities)));
    EXPECT_TRUE(HasLine(L"vantor DLL: test 90"));  // the default notebook's 0x5A
    // The OC 1 and auto lines appear exactly when their bit is set, not for every row.
    EXPECT_EQ(HasLine(L"vantor DLL: BIOS OC 1"), (row.capabilities & 0x04) != 0);
    EXPECT_EQ(HasLine(L"vantor DLL: BIOS auto 1"), (row.capabilities & 0x40) != 0);
    EXPECT_TRUE(HasLine(L"vantor DLL: GPU step: 0"));
  }
}

// The table pairs each call with the index the firmware receives and the posted wParam and lParam.
// Indexes run 1 for normal, 2 and 3 for OC 1 and 2, 4 and 5 for DC 1 and 2, and 6 for auto 1. OC 3
// and DC 7 lie above the count of 2: OC 3 is written as 1 with wParam 2, and DC 7 as 1 with wParam
// 3.
TEST_F(OverClockTest, EachSetCallWritesItsIndexAndNotifies) {
  SetFirmware(SIM_FW_CAPABILITIES, 0x7C);  // every step, all taking effect at once
  COverClock oc(m_window, kNotifyMessage);
  ASSERT_EQ(oc.GetOCStepCount(), 2u);
  struct Row {
    const char* call;
    int which;  // 0 OC, 1 DC, 2 auto
    unsigned long step;
    int written;
    WPARAM wParam;
    LPARAM lParam;
  } rows[] = {
      {"OC 1", 0, 1, 2, 3, 2},   {"OC 2", 0, 2, 3, 3, 3},
      {"OC 0", 0, 0, 1, 2, 0},   {"OC 3 above the count", 0, 3, 1, 2, 0},
      {"DC 1", 1, 1, 4, 3, 4},   {"DC 2", 1, 2, 5, 3, 5},
      {"DC 0", 1, 0, 1, 2, 0},   {"DC 7", 1, 7, 1, 3, 1},
      {"auto 1", 2, 1, 6, 2, 6}, {"auto 0", 2, 0, 1, 5, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    if (row.written == 1) {
      // Start from a step so a return to normal shows.
      ASSERT_EQ(oc.SetDCStep(1, 1), 0u);
      // Step 4 differs from 1, so a later write of 1 shows as a change in the firmware state.
      ASSERT_EQ(FirmwareStep(), 4u);
    }
    Mark();
    // Starts non-zero so that a row whose call matches no branch fails the check below.
    unsigned long result = 1;
    if (row.which == 0) result = oc.SetOCStep(row.step, 1, 1);
    if (row.which == 1) result = oc.SetDCStep(row.step, 1);
    if (row.which == 2) result = oc.SetAutoStep(row.step);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(StepWrites(), Writes{row.written});
    EXPECT_EQ(FirmwareStep(), static_cast<DWORD>(row.written));
    EXPECT_EQ(oc.GetLastError(), 0u);
    const std::vector<Notification> posted = TakeNotifications();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, row.wParam);
    EXPECT_EQ(posted[0].lParam, row.lParam);
    EXPECT_TRUE(HasLine(L"vantor DLL: set success. current step: " + std::to_wstring(row.written)));
    // The reads map the written index back: 2 reads as OC 1, 3 as OC 2, 4 and 5 as DC 1 and 2, and
    // anything else as 0.
    EXPECT_EQ(oc.GetOCStep(), row.written == 2 ? 1 : row.written == 3 ? 2 : 0);
    EXPECT_EQ(oc.GetDCStep(), row.written == 4 ? 1 : row.written == 5 ? 2 : 0);
  }
  // A fresh mark, so HasLine sees only the lines of this single out-of-range call.
  Mark();
  oc.SetOCStep(3, 1, 1);
  EXPECT_TRUE(HasLine(L"vantor DLL: SetOCStep ERROR_INVALID_PARAMETERS"));
}

// Mains power is switched off after the object exists. With the second argument 0, SetOCStep stops
// before the firmware: no write and no notification. With 1 it writes index 2 and posts wParam 3,
// lParam 2, as it does on mains.
TEST_F(OverClockTest, OnBatteryAnOcStepNeedsTheForceFlag) {
  COverClock oc(m_window, kNotifyMessage);
  SetOnMains(false);
  Mark();
  oc.SetOCStep(1, 0, 1);
  EXPECT_EQ(StepWrites(), Writes{});
  EXPECT_TRUE(TakeNotifications().empty());
  EXPECT_TRUE(HasLine(L"vantor DLL: SetOCStep return due to DC mode"));

  Mark();
  oc.SetOCStep(1, 1, 1);
  EXPECT_EQ(StepWrites(), Writes{2});
  const std::vector<Notification> posted = TakeNotifications();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, 3u);
  EXPECT_EQ(posted[0].lParam, 2);
  EXPECT_EQ(FirmwareStep(), 2u);
}

// The refusal happens before any firmware request: the error is set, nothing is written and
// nothing is posted.
TEST_F(OverClockTest, AnAutoStepTheFirmwareLacksIsRefusedBeforeTheFirmware) {
  COverClock oc(m_window, kNotifyMessage);  // the default notebook has no auto step
  Mark();
  oc.SetAutoStep(1);
  EXPECT_EQ(oc.GetLastError(), kOverClockInvalidParameters);
  EXPECT_EQ(StepWrites(), Writes{});
  EXPECT_TRUE(TakeNotifications().empty());
  EXPECT_TRUE(HasLine(L"vantor DLL: SetAutoStep auto step not supported"));
}

// The refuse code is set after construction so that start-up succeeds. Every refused write still
// reaches the firmware as index 3, leaves its step at 1, sets the matching error and posts one
// notification. After 0x10 later calls stop before the firmware and keep kOverClockUnsupported;
// after 0x11 or 0x22 they reach it again and clear the error.
TEST_F(OverClockTest, FirmwareRefusalsSetTheErrorAndStillNotify) {
  struct Row {
    DWORD code;
    unsigned long error;
    const wchar_t* word;
    bool laterCallsReachFirmware;
  } rows[] = {
      {0x10, kOverClockUnsupported, L"vantor DLL: ERROR_UNSUPPORTED", false},
      {0x11, kOverClockInvalidParameters, L"vantor DLL: ERROR_INVALID_PARAMETERS", true},
      {0x22, kOverClockSwitchStep, L"vantor DLL: ERROR_SWITCH_STEP", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    Reset(sim::kDefaultProfile);
    COverClock oc(m_window, kNotifyMessage);
    SetFirmware(SIM_FW_SET_REFUSE_CODE, row.code);
    Mark();
    oc.SetOCStep(2, 1, 1);
    EXPECT_EQ(StepWrites(), Writes{3});
    EXPECT_EQ(oc.GetLastError(), row.error);
    EXPECT_TRUE(HasLine(row.word));
    EXPECT_EQ(FirmwareStep(), 1u);
    ASSERT_EQ(TakeNotifications().size(), 1u);

    // The firmware would accept now.
    SetFirmware(SIM_FW_SET_REFUSE_CODE, 0);
    Mark();
    oc.SetDCStep(1, 1);
    oc.SetOCStep(1, 1, 1);
    oc.SetAutoStep(0);
    if (row.laterCallsReachFirmware) {
      // The writes keep the call order: DC 1 is 4, OC 1 is 2 and auto 0 is 1.
      EXPECT_EQ(StepWrites(), (Writes{4, 2, 1}));
      EXPECT_EQ(oc.GetLastError(), 0u);
    } else {
      EXPECT_EQ(StepWrites(), Writes{});
      EXPECT_EQ(oc.GetLastError(), kOverClockUnsupported);
      EXPECT_TRUE(HasLine(L"vantor DLL: SetDCStep error"));
      EXPECT_TRUE(HasLine(L"vantor DLL: SetOCStep ERROR_UNSUPPORTED"));
      EXPECT_TRUE(HasLine(L"vantor DLL: SetAutoStep error"));
      EXPECT_TRUE(TakeNotifications().empty());
    }
  }
}

// A value of 1 zeroes all three counts, so the Set calls neither write nor post. The reading calls
// still ask the firmware: step 3 reads back as OC 2, and the resume notice reaches it.
TEST_F(OverClockTest, DisableOcDcHidesTheStepsButNotTheReads) {
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kDisableOcDc, 1));
  SetFirmware(SIM_FW_STEP, 3);
  Mark();
  {
    COverClock oc(m_window, kNotifyMessage);
    EXPECT_EQ(oc.GetOCStepCount(), 0u);
    EXPECT_EQ(oc.GetDCStepCount(), 0u);
    EXPECT_EQ(oc.GetAutoStepCount(), 0u);
    oc.SetOCStep(1, 1, 1);
    oc.SetDCStep(1, 1);
    oc.SetAutoStep(0);
    EXPECT_EQ(StepWrites(), Writes{});
    EXPECT_TRUE(TakeNotifications().empty());
    EXPECT_EQ(oc.GetOCType(), 2u);
    EXPECT_EQ(oc.GetDCType(), 2u);
    EXPECT_EQ(oc.GetOCStep(), 2);
    EXPECT_TRUE(oc.InformBIOSWhenResume());
    EXPECT_EQ(sim::firmware::ReadState().resumeNotices, 1u);
  }

  // Only exactly 1 disables.
  ASSERT_TRUE(kd::reg::WriteDword(kd::reg::kDisableOcDc, 2));
  // The value 2 from just above leaves the default notebook's two OC steps in place.
  COverClock other(m_window, kNotifyMessage);
  EXPECT_EQ(other.GetOCStepCount(), 2u);
}

// "DisableOCDC" of another type or value, and a step in force the firmware
// should not have: nothing is disabled, and no step is read from it.
TEST_F(OverClockTest, OddValuesReadAsNothing) {
  struct Disable {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // Written raw with RegSetKeyValueW, so type and length differ from a plain DWORD. None of these
  // disables: text, three or eight bytes of binary, and a DWORD with every bit set.
  const Disable disables[] = {
      {"text 1", REG_SZ, {'1', 0, 0, 0}},
      {"binary of odd length", REG_BINARY, {1, 0, 0}},
      {"eight bytes", REG_BINARY, {1, 0, 0, 0, 0, 0, 0, 0}},
      {"all bits", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  const kd::reg::Value& v = kd::reg::kDisableOcDc;
  for (const Disable& d : disables) {
    ASSERT_EQ(RegSetKeyValueW(v.root, v.subkey, v.name, d.type, d.data.data(), static_cast<DWORD>(d.data.size())),
              ERROR_SUCCESS);
    COverClock oc(m_window, kNotifyMessage);
    EXPECT_EQ(oc.GetOCStepCount(), 2u) << d.name;
    EXPECT_EQ(oc.GetDCStepCount(), 2u) << d.name;
  }
  // Removed, so the object below starts with no disable value at all.
  kd::reg::DeleteValue(v);

  COverClock oc(m_window, kNotifyMessage);
  // One object serves every step, so each read goes to the firmware again. Steps 0, 7, 0x80 and
  // 0xFF all read as 0 for both OC and DC.
  for (DWORD step : {0u, 7u, 0x80u, 0xFFu}) {
    SetFirmware(SIM_FW_STEP, step);
    EXPECT_EQ(oc.GetOCStep(), 0) << step;
    EXPECT_EQ(oc.GetDCStep(), 0) << step;
  }
}

TEST_F(OverClockTest, AnInvalidWindowIsRefusedWithoutAWorker) {
  // The second value is a handle that names no window.
  const HWND windows[] = {nullptr, reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7FF0))};
  for (HWND window : windows) {
    SCOPED_TRACE(window ? "not a window" : "null");
    Mark();
    {
      COverClock oc(window, kNotifyMessage);
      EXPECT_EQ(oc.GetLastError(), kOverClockInvalidParameters);
      oc.SetOCStep(1, 1, 1);
      oc.SetDCStep(1, 1);
      oc.SetAutoStep(0);
      EXPECT_TRUE(HasLine(L"vantor DLL: invalid parameter"));
      EXPECT_TRUE(HasLine(L"vantor DLL: SetOCStep NULL hWnd"));
      EXPECT_TRUE(HasLine(L"vantor DLL: SetDCStep error"));
      EXPECT_TRUE(HasLine(L"vantor DLL: SetAutoStep error"));
    }
    // Checked after the object's scope, so its destruction is included. No sub 3 request and no
    // "end thread" line show that no worker was started.
    EXPECT_EQ(RequestCount(3), 0);
    EXPECT_EQ(StepWrites(), Writes{});
    EXPECT_FALSE(HasLine(L"vantor DLL: end thread"));
  }
}

// The constructor replaces the window procedure. The window's own procedure still answers
// WM_SETTEXT and WM_GETTEXT through it, and destruction restores the original.
TEST_F(OverClockTest, TheWindowIsSubclassedForTheObjectsLifetime) {
  const LONG_PTR own = ::GetWindowLongPtrW(m_window, GWLP_WNDPROC);
  {
    COverClock oc(m_window, kNotifyMessage);
    EXPECT_NE(::GetWindowLongPtrW(m_window, GWLP_WNDPROC), own);
    // Messages still reach the window's own procedure.
    EXPECT_TRUE(::SetWindowTextW(m_window, L"still answered"));
    wchar_t text[32] = {};
    ::GetWindowTextW(m_window, text, 32);
    EXPECT_STREQ(text, L"still answered");
  }
  EXPECT_EQ(::GetWindowLongPtrW(m_window, GWLP_WNDPROC), own);
  EXPECT_TRUE(HasLine(L"vantor DLL: end thread"));
}

// What the window's procedure was when its own procedure saw WM_DESTROY.
LONG_PTR g_procAtDestroy = 0;

// Records which procedure is installed at the moment the window's own procedure receives
// WM_DESTROY.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) g_procAtDestroy = ::GetWindowLongPtrW(window, GWLP_WNDPROC);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// The window dies while the object still lives. By the time RecordingProc sees WM_DESTROY, its own
// address is back in GWLP_WNDPROC. RegisterClassW is unchecked because a second registration in
// the same process fails while the class stays usable.
TEST_F(OverClockTest, DestroyingTheWindowGivesItItsOwnProcedureBack) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = RecordingProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"VantorTestRecording";
  ::RegisterClassW(&wc);
  kd::UniqueHwnd window(
      ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr));
  ASSERT_TRUE(window);
  COverClock oc(window.get(), kNotifyMessage);
  g_procAtDestroy = 0;
  window.reset();
  EXPECT_EQ(g_procAtDestroy, reinterpret_cast<LONG_PTR>(&RecordingProc));
}

// There are three start-up failures. With no service the error stays 0, yet no worker exists. A
// failing identify leaves the generic function error, and a failing capability query leaves
// kOverClockUnsupported. In every case the counts are 0, the Set calls write and post nothing, and
// the start-up error stays unchanged. A null dcLine means SetDCStep logs nothing.
TEST_F(OverClockTest, StartUpFailuresLeaveTheSetCallsWithoutEffect) {
  struct Row {
    const char* what;
    const wchar_t* profile;
    const wchar_t* fault;  // firmware value made non-zero, or null
    unsigned long error;
    const wchar_t* line;
    const wchar_t* dcLine;  // what SetDCStep says, or null when it finds no worker
  } rows[] = {
      {"no service", L"no-service", nullptr, 0, L"vantor DLL: create instance failed", nullptr},
      {"identify fails", sim::kDefaultProfile, SIM_FW_IDENTIFY_STATUS, kOverClockGenericFunctionError,
       L"vantor DLL: generic function error", L"vantor DLL: SetDCStep error"},
      {"capability query fails", sim::kDefaultProfile, SIM_FW_CAPABILITY_STATUS, kOverClockUnsupported,
       L"vantor DLL: generic function success", L"vantor DLL: SetDCStep error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset(row.profile);
    if (row.fault) SetFirmware(row.fault, 1);
    COverClock oc(m_window, kNotifyMessage);
    EXPECT_EQ(oc.GetLastError(), row.error);
    EXPECT_TRUE(HasLine(row.line));
    EXPECT_EQ(oc.GetOCStepCount(), 0u);
    EXPECT_EQ(oc.GetDCStepCount(), 0u);
    Mark();
    oc.SetOCStep(1, 1, 1);
    oc.SetDCStep(1, 1);
    oc.SetAutoStep(0);
    EXPECT_EQ(StepWrites(), Writes{});
    EXPECT_TRUE(TakeNotifications().empty());
    EXPECT_EQ(oc.GetLastError(), row.error);
    if (row.dcLine) {
      EXPECT_TRUE(HasLine(row.dcLine));
    } else {
      EXPECT_FALSE(HasLine(L"vantor DLL: SetDCStep error"));
    }
  }
}

// A service that stops answering holds no caller for good: neither at the
// start, nor in a request, a read or the object's end.
TEST_F(OverClockTest, AServiceThatDoesNotAnswerHoldsNoCaller) {
  // The service delay is 600000 ms, ten minutes.
  constexpr DWORD kNever = 600000;  // far beyond any wait of the library
  // The first pass sets the delay before the object is made, so start-up itself meets the silent
  // service. The second sets it only after a normal start-up, so the requests and reads meet it.
  for (bool fromTheStart : {true, false}) {
    SCOPED_TRACE(fromTheStart ? "from the start" : "once the object runs");
    Reset(sim::kDefaultProfile);
    if (fromTheStart) SetFirmware(SIM_FW_SERVICE_DELAY, kNever);
    {
      COverClock oc(m_window, kNotifyMessage);
      if (fromTheStart) {
        EXPECT_TRUE(HasLine(L"vantor DLL: no answer from the generic function service"));
        EXPECT_EQ(oc.GetLastError(), kOverClockGenericFunctionError);
        EXPECT_EQ(oc.GetOCStepCount(), 0u);
      } else {
        EXPECT_EQ(oc.GetOCStepCount(), 2u);
        SetFirmware(SIM_FW_SERVICE_DELAY, kNever);
      }
      Mark();
      oc.SetOCStep(1, 1, 1);  // waits its 2000 ms at most
      oc.SetDCStep(1, 1);
      EXPECT_TRUE(TakeNotifications().empty());
      // These are the values the reading calls give when the firmware does not answer: all ones
      // for the OC type, 255 for the DC type, step 0 and false.
      EXPECT_EQ(oc.GetOCType(), 0xFFFFFFFFu);
      EXPECT_EQ(oc.GetDCType(), 255u);
      EXPECT_EQ(oc.GetOCStep(), 0);
      EXPECT_FALSE(oc.InformBIOSWhenResume());
      EXPECT_TRUE(HasLine(L"CKGenFunc: no answer from the generic function service"));
    }
    if (!fromTheStart) {
      // Logged only when a worker had been started and only at destruction, which is why it is
      // checked after the scope.
      EXPECT_TRUE(HasLine(L"vantor DLL: worker stuck in the generic function service"));
    }
  }
  // The next object, on a service that answers again, works as ever.
  Reset(sim::kDefaultProfile);
  COverClock oc(m_window, kNotifyMessage);
  EXPECT_EQ(oc.GetOCStepCount(), 2u);
  Mark();
  oc.SetDCStep(1, 1);
  // DC 1 reaches the firmware as index 4 once the service answers again.
  EXPECT_EQ(StepWrites(), Writes{4});
  EXPECT_EQ(oc.GetOCType(), 2u);
}

// Step 5 is set, yet every read returns its fallback, and no resume notice reaches the firmware.
// Only the logged line tells the two causes apart.
TEST_F(OverClockTest, ReadingCallsFallBackWhenTheChannelCannotBeOpened) {
  struct Row {
    const char* what;
    const wchar_t* profile;
    const wchar_t* fault;
    const wchar_t* line;
  } rows[] = {
      {"no service", L"no-service", nullptr, L"CKGenFunc: other"},
      {"identify fails", sim::kDefaultProfile, SIM_FW_IDENTIFY_STATUS,
       L"CKGenFunc: ImpKGFNEx success, generic identify fail"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset(row.profile);
    if (row.fault) SetFirmware(row.fault, 1);
    SetFirmware(SIM_FW_STEP, 5);
    COverClock oc(m_window, kNotifyMessage);
    Mark();
    EXPECT_EQ(oc.GetOCType(), 0xFFFFFFFFu);
    EXPECT_EQ(oc.GetDCType(), 255u);
    EXPECT_EQ(oc.GetOCStep(), 0);
    EXPECT_EQ(oc.GetDCStep(), 0);
    EXPECT_FALSE(oc.InformBIOSWhenResume());
    EXPECT_TRUE(HasLine(row.line));
    EXPECT_EQ(sim::firmware::ReadState().resumeNotices, 0u);
  }
}

// The read status is set after construction, so start-up is unaffected. A failing read logs Main,
// Sub, wBufLength and the status in lower-case hex without a prefix, so 0x8C shows as "8c". The
// expected OC type follows staticBits: 0x04 gives 1.
TEST_F(OverClockTest, ReadingCallsThatTheFirmwareFailsFallBackAndLogTheRequest) {
  struct Row {
    DWORD status;
    DWORD staticBits;
    unsigned long ocType;
    const wchar_t* statusLine;
  } rows[] = {
      {1, 0x00, 0, L"CKGenFunc: error call generic function. dwStatus: 1"},
      {0x8C, 0x04, 1, L"CKGenFunc: error call generic function. dwStatus: 8c"},
      // All ones is written without its value.
      {0xFFFFFFFF, 0x00, 0, L"CKGenFunc: error call generic function. dwStatus"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    Reset(sim::kDefaultProfile);
    SetFirmware(SIM_FW_STATIC_BITS, row.staticBits);
    SetFirmware(SIM_FW_STEP, 2);
    COverClock oc(m_window, kNotifyMessage);
    SetFirmware(SIM_FW_READ_STATUS, row.status);
    Mark();
    EXPECT_EQ(oc.GetOCType(), row.ocType);  // the static OC flag stands in
    EXPECT_TRUE(HasLine(L"CKGenFunc: error call generic function. Main: 41"));
    EXPECT_TRUE(HasLine(L"CKGenFunc: error call generic function. Sub: b"));
    EXPECT_TRUE(HasLine(L"CKGenFunc: error call generic function. wBufLength: 1000"));
    EXPECT_TRUE(HasLine(row.statusLine));
    EXPECT_EQ(oc.GetDCType(), 255u);
    EXPECT_EQ(oc.GetOCStep(), 0);
    EXPECT_TRUE(HasLine(L"CKGenFunc: error call generic function. Sub: 7"));
    EXPECT_EQ(oc.GetDCStep(), 0);
  }
}

// On the "dynamic" profile, step 5 reads as DC 2 and OC 0, the same mapping the Set calls use.
// Four reads make exactly two sub 11 requests.
TEST_F(OverClockTest, ReadingCallsAnswerFromTheFirmware) {
  Reset(L"dynamic");
  SetFirmware(SIM_FW_STEP, 5);
  COverClock oc(m_window, kNotifyMessage);
  Mark();
  EXPECT_EQ(oc.GetOCType(), 4u);
  EXPECT_EQ(oc.GetDCType(), 3u);
  EXPECT_EQ(oc.GetOCStep(), 0);
  EXPECT_EQ(oc.GetDCStep(), 2);
  EXPECT_EQ(RequestCount(11), 2);
  EXPECT_TRUE(HasLine(L"CKGenFunc: SOK"));
}

// Without the library each object tries NvAPI_Initialize again and fails, and its OC count is 0.
// The default profile, which also drops the library, still writes index 2 for OC 1 and only logs
// the GPU failure.
TEST_F(OverClockTest, WithoutTheGpuLibraryEachObjectTriesAndTheStepStaysFirmwareOnly) {
  Reset(L"no-overclock");
  for (int object = 0; object < 2; ++object) {
    SCOPED_TRACE(object);
    Mark();
    COverClock oc(m_window, kNotifyMessage);
    EXPECT_TRUE(HasLine(L"CVGAOC NV: NvAPI_Initialize"));
    EXPECT_TRUE(HasLine(L"CVGAOC NV: NvAPI_Initialize failed"));
    EXPECT_EQ(oc.GetOCStepCount(), 0u);
  }
  Reset(sim::kDefaultProfile);
  COverClock oc(m_window, kNotifyMessage);
  Mark();
  oc.SetOCStep(1, 1, 1);
  EXPECT_EQ(StepWrites(), Writes{2});
  EXPECT_TRUE(HasLine(L"CVGAOC NV: SetVGAOCStep, 1"));
  EXPECT_TRUE(HasLine(L"vantor DLL: GPU OC failed 1"));
}

// Run in a process of its own (below): once bound, the library stays bound
// for the process, which the other cases here must not see.
TEST_F(OverClockTest, DISABLED_ALaterObjectBindsOnceTheLibraryAnswers) {
  {
    COverClock first(m_window, kNotifyMessage);  // the library fails to load
    EXPECT_TRUE(HasLine(L"CVGAOC NV: NvAPI_Initialize failed"));
  }
  // kAsProfiled keeps the library, so this object binds to it where the first one could not.
  Reset(sim::kDefaultProfile, GpuLibrary::kAsProfiled);
  COverClock second(m_window, kNotifyMessage);
  EXPECT_FALSE(HasLine(L"CVGAOC NV: NvAPI_Initialize failed"));
  EXPECT_TRUE(HasLine(L"CVGAOC NV: Physical GPU, 1"));
  Mark();
  second.SetOCStep(1, 1, 1);
  EXPECT_TRUE(HasLine(L"vantor DLL: GPU OC success 1"));
  int overclocked = 0;
  for (const sim::journal::Entry& e : sim::journal::ReadSince(m_journalMark)) {
    // A bool adds as 0 or 1, so this counts successful GPU_EnableOverclockedPstates entries since
    // the mark. One OC call must give exactly one.
    overclocked += e.component == L"nvapi" && e.event == L"GPU_EnableOverclockedPstates" && e.Get(L"status") == L"0";
  }
  EXPECT_EQ(overclocked, 1);
  EXPECT_EQ(StepWrites(), Writes{2});
}

TEST(GpuBinding, IsRetriedByALaterObjectOfTheProcess) {
  // A plain TEST with no fixture, so this process touches neither the notebook nor the library.
  // The child's own fixture sets both up for the disabled case.
  RunCaseInOwnProcess(L"OverClockTest.DISABLED_ALaterObjectBindsOnceTheLibraryAnswers");
}

}  // namespace
}  // namespace overclock_test
