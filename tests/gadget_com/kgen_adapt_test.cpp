// Orbelle.KGenAdapt through IDispatch by ProgID, as the gadget's script
// calls it, against the notebook's firmware: the construction step's
// levels and types, the confirmation box answered as a user would, what is
// written and what follows (restart, shut-down, sleep), and the end of its
// workers.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Orbelle.h"
#include "firmware_values.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "object_names.h"
#include "orbelle_fixture.h"

namespace orbelletest {
namespace {

using kd::ComPtr;

// Set by the test once the user has answered the box of its gadget host.
constexpr wchar_t kHostBoxAnswered[] = L"Orbelle tests: the host's box answered";

class KGenAdaptTest : public OrbelleTest {
 protected:
  // Starts this program on a host case (DISABLED_Host...): the gadget's host
  // in a process of its own, as the Sidebar is, so that the restart or
  // shut-down its switch asks for ends the host and spares the test, the
  // user at the keyboard who started it.
  bool StartHost(const wchar_t* hostCase) {
    m_hostBoxAnswered.reset(::CreateEventW(nullptr, TRUE, FALSE, kHostBoxAnswered));
    if (!m_hostBoxAnswered || !::ResetEvent(m_hostBoxAnswered.get())) return false;
    wchar_t self[MAX_PATH] = L"";
    if (::GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return false;
    return m_host.Start(self, std::wstring(L"--gtest_filter=KGenAdaptTest.") + hostCase +
                                  L" --gtest_also_run_disabled_tests --gtest_color=no");
  }
  // The user answers the host's box; the host may then let its adapter go.
  bool AnswerHostBox(const wchar_t* caption, int button) {
    const bool answered = AnswerBox(caption, button);
    ::SetEvent(m_hostBoxAnswered.get());
    return answered;
  }
  // The restart or shut-down the host asked for ran to its end, and its
  // session end ended the host.
  void ExpectHostEndedBy(const wchar_t* action) {
    const sim::journal::Entry complete = WaitForShutdownComplete(m_mark);
    EXPECT_EQ(complete.Get(L"action"), action);
    EXPECT_EQ(complete.Get(L"result"), L"started");
    EXPECT_EQ(WaitForExit(m_host), kEndedBySessionEnd);
  }

  // The step requests (sub-function 4) after the mark, as "arg" values.
  std::vector<std::wstring> StepsWritten() {
    std::vector<std::wstring> args;
    for (const auto& e : Entries(m_mark, L"kgfnex", L"request", L"sub", L"4")) args.push_back(e.Get(L"arg"));
    return args;
  }
  size_t Shutdowns(const wchar_t* action) {
    return Entries(m_mark, L"power", L"InitiateSystemShutdownExW", L"action", action).size();
  }

  sim::journal::Mark m_mark = 0;
  testsupport::ChildProcess m_host;
  kd::UniqueHandle m_hostBoxAnswered;
};

// The host's side of StartHost: switches the feature through an adapter of
// its own and keeps it until the user has answered the box, then lets it go
// (its switch runs to its end) and lives on, as a host does, until the
// restart or shut-down it asked for ends it.
void HostSwitch(const wchar_t* method, bool enable) {
  kd::UniqueHandle answered(::CreateEventW(nullptr, TRUE, FALSE, kHostBoxAnswered));
  ASSERT_TRUE(answered);
  ComPtr<IDispatch> adapter = CreateByProgId(L"Orbelle.KGenAdapt");
  ASSERT_TRUE(adapter);
  ASSERT_HRESULT_SUCCEEDED(Call(adapter.Get(), method, DISPATCH_METHOD, {Bool(enable)}));
  ASSERT_TRUE(PumpUntil([&] { return ::WaitForSingleObject(answered.get(), 0) == WAIT_OBJECT_0; }));
  adapter.Reset();  // waits for the worker
  if (sim::ShutdownInProgress()) PumpUntil([] { return false; }, kWholeRestart);
}

TEST_F(KGenAdaptTest, DISABLED_HostSwitchesZenthraOn) { HostSwitch(L"SetOverclockState", true); }

TEST_F(KGenAdaptTest, DISABLED_HostSwitchesOstrelOff) { HostSwitch(L"SetDownclockState", false); }

// Sees every box of a caption that appears while it lives.
class BoxWatch {
 public:
  explicit BoxWatch(const wchar_t* caption)
      : m_thread([this, caption] {
          while (!m_stop) {
            if (::FindWindowW(L"#32770", caption)) m_seen = true;
            ::Sleep(5);
          }
        }) {}
  ~BoxWatch() {
    m_stop = true;
    m_thread.join();
  }
  bool Seen() const { return m_seen; }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_seen{false};
  std::thread m_thread;
};

TEST_F(KGenAdaptTest, ZenthraOnWritesTheHighestOverclockStepThenRestarts) {
  struct Row {
    DWORD caps;
    const wchar_t* step;  // null: no step is written and nothing follows
  } rows[] = {{0x3C, L"3"}, {0x0C, L"3"}, {0x04, L"2"}, {0x30, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caps);
    ResetNotebook({{SIM_FW_CAPABILITIES, row.caps}, {SIM_FW_OC_TYPE, 1}});
    m_mark = sim::journal::CurrentMark();
    ASSERT_TRUE(StartHost(L"DISABLED_HostSwitchesZenthraOn"));
    ASSERT_TRUE(AnswerHostBox(L"VELK Zenthra", IDOK));
    if (row.step != nullptr) {
      ExpectHostEndedBy(L"restart");
      EXPECT_EQ(StepsWritten(), std::vector<std::wstring>{row.step});
      EXPECT_EQ(Shutdowns(L"restart"), 1u);
    } else {
      EXPECT_EQ(WaitForExit(m_host), 0u);
      EXPECT_TRUE(StepsWritten().empty());
      EXPECT_EQ(Shutdowns(L"restart"), 0u);
    }
  }
}

TEST_F(KGenAdaptTest, TypesThatTakeEffectAtOnceShowAndSendNothing) {
  for (DWORD type : {0u, 2u, 6u}) {
    SCOPED_TRACE(type);
    ResetNotebook({{SIM_FW_OC_TYPE, type}});
    m_mark = sim::journal::CurrentMark();
    BoxWatch watch(L"VELK Zenthra");
    ComPtr<IDispatch> adapter = CreateByProgId(L"Orbelle.KGenAdapt");
    ASSERT_TRUE(adapter);
    EXPECT_HRESULT_SUCCEEDED(Call(adapter.Get(), L"SetOverclockState", DISPATCH_METHOD, {Bool(true)}));
    // Still usable: the step reads as before.
    EXPECT_EQ(GetNumber(adapter.Get(), L"GetOverclockState"), 1);
    adapter.Reset();
    EXPECT_FALSE(watch.Seen());
    EXPECT_TRUE(StepsWritten().empty());
    EXPECT_EQ(Shutdowns(L"restart") + Shutdowns(L"shutdown"), 0u);
  }
}

TEST_F(KGenAdaptTest, OstrelOffWithTypeFiveWritesNormalAndShutsDown) {
  ResetNotebook({{SIM_FW_DC_TYPE, 5}, {SIM_FW_STEP, 5}});
  m_mark = sim::journal::CurrentMark();
  ASSERT_TRUE(StartHost(L"DISABLED_HostSwitchesOstrelOff"));
  HWND box = WaitForBox(L"VELK Ostrel");
  ASSERT_NE(box, nullptr);
  wchar_t expected[1024] = L"";
  ::GetPrivateProfileStringW(L"ENG", L"ID_Quovi_4", L"", expected, 1024, LangIniPath().c_str());
  EXPECT_NE(expected[0], L'\0');
  EXPECT_EQ(BoxText(box), expected);
  ASSERT_TRUE(AnswerHostBox(L"VELK Ostrel", IDOK));
  ExpectHostEndedBy(L"shutdown");
  EXPECT_EQ(StepsWritten(), std::vector<std::wstring>{L"1"});
  EXPECT_EQ(Shutdowns(L"shutdown"), 1u);
  EXPECT_EQ(Shutdowns(L"restart"), 0u);
}

TEST_F(KGenAdaptTest, CancelTellsTheControlAndWritesNothing) {
  ResetNotebook({{SIM_FW_OC_TYPE, 1}});
  m_mark = sim::journal::CurrentMark();
  ComPtr<IDispatch> control = CreateByProgId(L"Orbelle.StateRefresh");
  ComPtr<IDispatch> adapter = CreateByProgId(L"Orbelle.KGenAdapt");
  ASSERT_TRUE(control && adapter);
  RefreshSink sink;
  ASSERT_TRUE(sink.Connect(control.Get()));
  const long window = GetNumber(control.Get(), L"notifyWnd");
  ASSERT_NE(window, 0);
  ASSERT_HRESULT_SUCCEEDED(
      Call(adapter.Get(), L"notifyWnd", DISPATCH_PROPERTYPUT, {Ulong(static_cast<ULONG>(window))}));

  ASSERT_HRESULT_SUCCEEDED(Call(adapter.Get(), L"SetOverclockState", DISPATCH_METHOD, {Bool(true)}));
  ASSERT_TRUE(WaitForBox(L"VELK Zenthra"));
  EXPECT_EQ(GetNumber(adapter.Get(), L"lockGadget"), 1);
  ASSERT_TRUE(AnswerBox(L"VELK Zenthra", IDCANCEL));
  EXPECT_TRUE(PumpUntil([&] { return !sink.codes.empty(); }));
  EXPECT_EQ(GetNumber(adapter.Get(), L"lockGadget"), 0);
  adapter.Reset();
  EXPECT_EQ(sink.codes, std::vector<long>{2});
  EXPECT_TRUE(StepsWritten().empty());
  EXPECT_EQ(Shutdowns(L"restart"), 0u);
  sink.Disconnect();
}

TEST_F(KGenAdaptTest, BoxTextComesFromTheSectionOfTheUsersLanguage) {
  struct Row {
    DWORD language;
    const wchar_t* section;
  } rows[] = {{0x0409, L"ENG"}, {0x040A, L"ENG"}, {0x0C0A, L"SPA"}, {0x0407, L"GER"},
              {0x0411, L"JAP"}, {0x0419, L"RUS"}, {0x0C04, L"CHT"}, {0x3801, L"ARA"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.section);
    ResetNotebook({{SIM_FW_OC_TYPE, 3}});
    ASSERT_TRUE(sim::WriteMachineDword(L"Windows", L"UILanguage", row.language));
    wchar_t expected[1024] = L"";
    ::GetPrivateProfileStringW(row.section, L"ID_Zenthra_2", L"", expected, 1024, LangIniPath().c_str());
    ASSERT_NE(expected[0], L'\0');
    ComPtr<IDispatch> adapter = CreateByProgId(L"Orbelle.KGenAdapt");
    ASSERT_TRUE(adapter);
    ASSERT_HRESULT_SUCCEEDED(Call(adapter.Get(), L"SetOverclockState", DISPATCH_METHOD, {Bool(false)}));
    HWND box = WaitForBox(L"VELK Zenthra");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxText(box), expected);
    EXPECT_TRUE(AnswerBox(L"VELK Zenthra", IDCANCEL));
  }
}

TEST_F(KGenAdaptTest, BothReadsAnswerTheStepInForceOrLeaveTheValue) {
  for (DWORD step : {1u, 3u, 5u, 6u}) {
    SCOPED_TRACE(step);
    ResetNotebook({{SIM_FW_STEP, step}});
    ComPtr<IDispatch> adapter = CreateByProgId(L"Orbelle.KGenAdapt");
    ASSERT_TRUE(adapter);
    EXPECT_EQ(GetNumber(adapter.Get(), L"GetOverclockState"), static_cast<long>(step));
    EXPECT_EQ(GetNumber(adapter.Get(), L"GetDownclockState"), static_cast<long>(step));
  }
  // A firmware that cannot read its step leaves the caller's value.
  ResetNotebook({{SIM_FW_READ_STATUS, 1}});
  ComPtr<IKGenAdapt> adapter;
  ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_KGenAdapt, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IKGenAdapt),
                                              reinterpret_cast<void**>(adapter.GetAddressOf())));
  ULONG oc = 77, dc = 78;
  EXPECT_EQ(adapter->GetOverclockState(&oc), S_OK);
  EXPECT_EQ(adapter->GetDownclockState(&dc), S_OK);
  EXPECT_EQ(oc, 77u);
  EXPECT_EQ(dc, 78u);
}

// The agent as the sleep sequence finds it: the registered messages it
// receives, and the hybrid-sleep values when it is told the sleep policy.
class FakeAgent {
 public:
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    Hybrid hybridSleep;
  };

  FakeAgent() {
    s_self = this;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kd::names::kAgentWindowClass;
    ::RegisterClassExW(&wc);
    m_window = ::CreateWindowExW(0, kd::names::kAgentWindowClass, kd::names::kAgentWindowTitle, WS_POPUP, 0, 0, 0, 0,
                                 nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~FakeAgent() {
    ::DestroyWindow(m_window);
    ::UnregisterClassW(kd::names::kAgentWindowClass, ::GetModuleHandleW(nullptr));
    s_self = nullptr;
  }
  bool ok() const { return m_window != nullptr; }

  std::vector<Message> received;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (s_self != nullptr && (message == s_suspend || message == s_policy)) {
      s_self->received.push_back({message, wParam, lParam, ReadHybridSleep()});
      return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }

  HWND m_window = nullptr;
  static inline FakeAgent* s_self = nullptr;
  static inline const UINT s_suspend = ::RegisterWindowMessageW(kd::names::kZenthraSuspendMessage);
  static inline const UINT s_policy = ::RegisterWindowMessageW(kd::names::kSleepPolicyMessage);
};

TEST_F(KGenAdaptTest, SleepTypesTellTheAgentThenSleepAndRestoreHybridSleepAfterAnS1Change) {
  const UINT suspend = ::RegisterWindowMessageW(kd::names::kZenthraSuspendMessage);
  const UINT policy = ::RegisterWindowMessageW(kd::names::kSleepPolicyMessage);
  struct Row {
    DWORD type;
    WPARAM policy;
    bool hybridOff;  // switched off for the sleep, restored after it
  } rows[] = {{4, 1, true}, {3, 3, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    ResetNotebook({{SIM_FW_OC_TYPE, row.type}});
    WriteHybridSleep(1, 0);
    m_mark = sim::journal::CurrentMark();
    FakeAgent agent;
    ASSERT_TRUE(agent.ok());
    ComPtr<IDispatch> control = CreateByProgId(L"Orbelle.StateRefresh");
    ComPtr<IDispatch> adapter = CreateByProgId(L"Orbelle.KGenAdapt");
    ASSERT_TRUE(control && adapter);
    RefreshSink sink;
    ASSERT_TRUE(sink.Connect(control.Get()));
    ASSERT_HRESULT_SUCCEEDED(Call(adapter.Get(), L"notifyWnd", DISPATCH_PROPERTYPUT,
                                  {Ulong(static_cast<ULONG>(GetNumber(control.Get(), L"notifyWnd")))}));

    ASSERT_HRESULT_SUCCEEDED(Call(adapter.Get(), L"SetOverclockState", DISPATCH_METHOD, {Bool(true)}));
    ASSERT_TRUE(AnswerBox(L"VELK Zenthra", IDOK));
    ASSERT_TRUE(PumpUntil([&] { return !Entries(m_mark, L"power", L"resumed").empty() && !sink.codes.empty(); }));
    adapter.Reset();

    EXPECT_EQ(StepsWritten(), std::vector<std::wstring>{L"3"});
    EXPECT_EQ(Entries(m_mark, L"power", L"SetSuspendState").size(), 1u);
    ASSERT_EQ(agent.received.size(), 2u);
    EXPECT_EQ(agent.received[0].message, suspend);
    EXPECT_EQ(agent.received[0].wParam, 0u);
    EXPECT_EQ(agent.received[1].message, policy);
    EXPECT_EQ(agent.received[1].wParam, row.policy);
    // Off (both) while the agent hears of the sleep, back after the resume.
    const Hybrid during = row.hybridOff ? Hybrid{0, 0} : Hybrid{1, 0};
    EXPECT_EQ(agent.received[1].hybridSleep, during);
    EXPECT_EQ(ReadHybridSleep(), (Hybrid{1, 0}));
    EXPECT_EQ(sink.codes, std::vector<long>{1});

    // A second resume restores nothing.
    WriteHybridSleep(0, 1);
    SleepAndResume();
    EXPECT_EQ(ReadHybridSleep(), (Hybrid{0, 1}));
    EXPECT_EQ(sink.codes, (std::vector<long>{1, 1}));
    sink.Disconnect();
  }
}

// Counts the top-level boxes of a caption.
int CountBoxes(const wchar_t* caption) {
  struct Search {
    const wchar_t* caption;
    int count;
  } search{caption, 0};
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        wchar_t cls[64] = L"", title[128] = L"";
        ::GetClassNameW(hwnd, cls, 64);
        ::GetWindowTextW(hwnd, title, 128);
        if (::lstrcmpW(cls, L"#32770") == 0 && ::lstrcmpW(title, s->caption) == 0) ++s->count;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.count;
}

TEST_F(KGenAdaptTest, DestructionEndsEveryWorkerBeforeTheLibraryMayUnload) {
  ResetNotebook({{SIM_FW_OC_TYPE, 1}, {SIM_FW_DC_TYPE, 1}});
  m_mark = sim::journal::CurrentMark();
  ServerLibrary library;
  ASSERT_TRUE(library.ok());
  ComPtr<IClassFactory> factory;
  ASSERT_HRESULT_SUCCEEDED(
      library.getClassObject(CLSID_KGenAdapt, IID_IClassFactory, reinterpret_cast<void**>(factory.GetAddressOf())));
  ComPtr<IKGenAdapt> adapter;
  ASSERT_HRESULT_SUCCEEDED(
      factory->CreateInstance(nullptr, __uuidof(IKGenAdapt), reinterpret_cast<void**>(adapter.GetAddressOf())));
  factory.Reset();

  // Three switches at once: two Zenthra boxes and an Ostrel box.
  adapter->SetOverclockState(VARIANT_TRUE);
  adapter->SetOverclockState(VARIANT_FALSE);
  adapter->SetDownclockState(VARIANT_TRUE);
  ASSERT_TRUE(PumpUntil([] { return CountBoxes(L"VELK Zenthra") == 2 && CountBoxes(L"VELK Ostrel") == 1; }));
  VARIANT_BOOL locked = 0;
  adapter->get_lockGadget(&locked);
  EXPECT_EQ(locked, 1);
  // The first box to close leaves the others: still locked.
  ASSERT_TRUE(AnswerBox(L"VELK Ostrel", IDCANCEL));
  adapter->get_lockGadget(&locked);
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(library.canUnloadNow(), S_FALSE);

  adapter.Reset();  // ends the workers still in their boxes
  EXPECT_EQ(CountBoxes(L"VELK Zenthra"), 0);
  EXPECT_EQ(library.canUnloadNow(), S_OK);
  EXPECT_TRUE(StepsWritten().empty());
  EXPECT_EQ(Shutdowns(L"restart"), 0u);
}

}  // namespace
}  // namespace orbelletest
