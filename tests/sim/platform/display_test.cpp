// The display seams: devices, modes, colour-depth changes and the screen
// size come from the machine, persist across processes and are announced
// with WM_DISPLAYCHANGE.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "display_modes.h"
#include "journal.h"
#include "life_cycle.h"
#include "machine_profile.h"
#include "unique_handle.h"

namespace {

constexpr wchar_t kChildEnv[] = L"KD_DISPLAY_CHILD_EXPECT_BPP";

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile)); }
};

DEVMODEW Current() {
  DEVMODEW dm{};
  dm.dmSize = sizeof(dm);
  EXPECT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &dm));
  return dm;
}

DEVMODEW Depth(DWORD bits) {
  DEVMODEW dm{};
  dm.dmSize = sizeof(dm);
  dm.dmFields = DM_BITSPERPEL;
  dm.dmBitsPerPel = bits;
  return dm;
}

TEST(DisplayImports, AreBoundToTheSimulatedPlatform) {
  struct Import {
    const char* name;
    void* bound;
    const wchar_t* windowsModule;
  };
  const Import imports[] = {
      {"EnumDisplayDevicesW", reinterpret_cast<void*>(&EnumDisplayDevicesW), L"user32.dll"},
      {"EnumDisplaySettingsW", reinterpret_cast<void*>(&EnumDisplaySettingsW), L"user32.dll"},
      {"ChangeDisplaySettingsW", reinterpret_cast<void*>(&ChangeDisplaySettingsW), L"user32.dll"},
      {"GetSystemMetrics", reinterpret_cast<void*>(&GetSystemMetrics), L"user32.dll"},
      {"Shell_NotifyIconW", reinterpret_cast<void*>(&Shell_NotifyIconW), L"shell32.dll"},
      {"SHAppBarMessage", reinterpret_cast<void*>(&SHAppBarMessage), L"shell32.dll"},
  };
  HMODULE platform = GetModuleHandleW(L"simplatform.dll");
  ASSERT_NE(platform, nullptr);
  kd::UniqueHmodule shell(LoadLibraryW(L"shell32.dll"));
  for (const Import& i : imports) {
    void* exported = reinterpret_cast<void*>(GetProcAddress(platform, i.name));
    EXPECT_EQ(i.bound, exported) << i.name;
    EXPECT_NE(exported, reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(i.windowsModule), i.name))) << i.name;
  }
}

TEST_F(DisplayTest, OneAttachedAdapterWithItsPanel) {
  DISPLAY_DEVICEW adapter{};
  adapter.cb = sizeof(adapter);
  ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 0, &adapter, 0));
  EXPECT_STREQ(adapter.DeviceName, L"\\\\.\\DISPLAY1");
  EXPECT_STREQ(adapter.DeviceString, L"Intel(R) HD Graphics");
  EXPECT_TRUE(adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP);
  EXPECT_TRUE(adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE);
  EXPECT_NE(adapter.DeviceKey[0], L'\0');

  DISPLAY_DEVICEW monitor{};
  monitor.cb = sizeof(monitor);
  ASSERT_TRUE(EnumDisplayDevicesW(L"\\\\.\\display1", 0, &monitor, 0));
  EXPECT_STREQ(monitor.DeviceName, L"\\\\.\\DISPLAY1\\Monitor0");
  EXPECT_STREQ(monitor.DeviceString, L"Generic PnP Monitor");
  EXPECT_EQ(monitor.StateFlags, static_cast<DWORD>(DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED));

  struct Missing {
    const wchar_t* parent;
    DWORD index;
  };
  for (const Missing& m : {Missing{nullptr, 1}, Missing{L"\\\\.\\DISPLAY1", 1}, Missing{L"\\\\.\\DISPLAY2", 0}}) {
    DISPLAY_DEVICEW none{};
    none.cb = sizeof(none);
    EXPECT_FALSE(EnumDisplayDevicesW(m.parent, m.index, &none, 0)) << m.index;
  }

  // The first version of the structure ends before DeviceID.
  DISPLAY_DEVICEW small{};
  small.cb = FIELD_OFFSET(DISPLAY_DEVICEW, DeviceID);
  ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 0, &small, 0));
  EXPECT_STREQ(small.DeviceName, L"\\\\.\\DISPLAY1");
  EXPECT_EQ(small.DeviceID[0], L'\0');
}

TEST_F(DisplayTest, ModesAreEveryResolutionInEveryDepth) {
  const DEVMODEW current = Current();
  EXPECT_EQ(current.dmPelsWidth, 1366u);
  EXPECT_EQ(current.dmPelsHeight, 768u);
  EXPECT_EQ(current.dmBitsPerPel, 32u);
  EXPECT_EQ(current.dmDisplayFrequency, 60u);
  EXPECT_EQ(current.dmFields & (DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY),
            static_cast<DWORD>(DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY));

  ASSERT_TRUE(sim::WriteMachineString(L"Display", L"Resolutions", L"1024x768 1366x768"));
  ASSERT_TRUE(sim::WriteMachineString(L"Display", L"ColorDepths", L"32 16"));
  struct Expected {
    DWORD width, height, bits;
  };
  const Expected expected[] = {{1024, 768, 16}, {1366, 768, 16}, {1024, 768, 32}, {1366, 768, 32}};
  DWORD i = 0;
  for (; i < ARRAYSIZE(expected); ++i) {
    DEVMODEW dm{};
    dm.dmSize = sizeof(dm);
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, i, &dm)) << i;
    EXPECT_EQ(dm.dmPelsWidth, expected[i].width) << i;
    EXPECT_EQ(dm.dmPelsHeight, expected[i].height) << i;
    EXPECT_EQ(dm.dmBitsPerPel, expected[i].bits) << i;
  }
  DEVMODEW past{};
  past.dmSize = sizeof(past);
  EXPECT_FALSE(EnumDisplaySettingsW(nullptr, i, &past));
  EXPECT_FALSE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &past));
  past.dmSize = 40;
  EXPECT_FALSE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &past));

  // A panel that lists nothing still offers the mode it runs in.
  ASSERT_TRUE(sim::WriteMachineString(L"Display", L"Resolutions", L""));
  ASSERT_TRUE(sim::WriteMachineString(L"Display", L"ColorDepths", L""));
  DEVMODEW only{};
  only.dmSize = sizeof(only);
  ASSERT_TRUE(EnumDisplaySettingsW(nullptr, 0, &only));
  EXPECT_EQ(only.dmPelsWidth, 1366u);
  EXPECT_EQ(only.dmBitsPerPel, 32u);
  EXPECT_FALSE(EnumDisplaySettingsW(nullptr, 1, &only));
}

TEST_F(DisplayTest, ChangeAnswersAndFlagsAsWindowsDoes) {
  struct Case {
    const char* what;
    DWORD fields;
    DWORD width, height, bits;
    DWORD flags;
    LONG result;
    DWORD currentBits;
    DWORD registryBits;
  };
  const Case cases[] = {
      {"depth only, dynamic", DM_BITSPERPEL, 0, 0, 16, 0, DISP_CHANGE_SUCCESSFUL, 16, 32},
      {"depth the panel lacks", DM_BITSPERPEL, 0, 0, 24, 0, DISP_CHANGE_BADMODE, 32, 32},
      {"resolution the panel lacks", DM_PELSWIDTH | DM_PELSHEIGHT, 1920, 1080, 0, 0, DISP_CHANGE_BADMODE, 32, 32},
      {"test only", DM_BITSPERPEL, 0, 0, 16, CDS_TEST, DISP_CHANGE_SUCCESSFUL, 32, 32},
      {"test of a bad mode", DM_BITSPERPEL, 0, 0, 4, CDS_TEST, DISP_CHANGE_BADMODE, 32, 32},
      {"stored and switched", DM_BITSPERPEL, 0, 0, 16, CDS_UPDATEREGISTRY, DISP_CHANGE_SUCCESSFUL, 16, 16},
      {"stored only", DM_BITSPERPEL, 0, 0, 16, CDS_UPDATEREGISTRY | CDS_NORESET, DISP_CHANGE_SUCCESSFUL, 32, 16},
      {"no-reset without storing", DM_BITSPERPEL, 0, 0, 16, CDS_NORESET, DISP_CHANGE_BADFLAGS, 32, 32},
      {"global without storing", DM_BITSPERPEL, 0, 0, 16, CDS_GLOBAL, DISP_CHANGE_BADFLAGS, 32, 32},
      {"unknown flag", DM_BITSPERPEL, 0, 0, 16, 0x8000, DISP_CHANGE_BADFLAGS, 32, 32},
      {"whole mode", DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL, 1024, 768, 16, 0, DISP_CHANGE_SUCCESSFUL, 16, 32},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    DEVMODEW dm{};
    dm.dmSize = sizeof(dm);
    dm.dmFields = c.fields;
    dm.dmPelsWidth = c.width;
    dm.dmPelsHeight = c.height;
    dm.dmBitsPerPel = c.bits;
    EXPECT_EQ(ChangeDisplaySettingsW(&dm, c.flags), c.result) << c.what;
    EXPECT_EQ(Current().dmBitsPerPel, c.currentBits) << c.what;
    DEVMODEW stored{};
    stored.dmSize = sizeof(stored);
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_REGISTRY_SETTINGS, &stored));
    EXPECT_EQ(stored.dmBitsPerPel, c.registryBits) << c.what;
  }
  DEVMODEW dm = Depth(16);
  EXPECT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY2", &dm, nullptr, 0, nullptr), DISP_CHANGE_BADPARAM);
}

TEST_F(DisplayTest, NullModeReturnsToTheStoredMode) {
  DEVMODEW dm = Depth(16);
  ASSERT_EQ(ChangeDisplaySettingsW(&dm, 0), DISP_CHANGE_SUCCESSFUL);
  ASSERT_EQ(Current().dmBitsPerPel, 16u);
  EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(Current().dmBitsPerPel, 32u);
}

TEST_F(DisplayTest, OnlyAStoredModeSurvivesARestart) {
  struct Case {
    DWORD flags;
    sim::LifeEvent event;
    DWORD bitsAfter;
  };
  const Case cases[] = {
      {0, sim::LifeEvent::kRestart, 32},
      {0, sim::LifeEvent::kShutdown, 32},
      {0, sim::LifeEvent::kSleepS3, 16},
      {CDS_UPDATEREGISTRY, sim::LifeEvent::kRestart, 16},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    DEVMODEW dm = Depth(16);
    ASSERT_EQ(ChangeDisplaySettingsW(&dm, c.flags), DISP_CHANGE_SUCCESSFUL);
    sim::OnLifeEvent(c.event);
    EXPECT_EQ(Current().dmBitsPerPel, c.bitsAfter) << c.flags << " " << sim::LifeEventName(c.event);
  }
}

TEST_F(DisplayTest, ScreenMetricsFollowTheCurrentMode) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1366);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  DEVMODEW dm{};
  dm.dmSize = sizeof(dm);
  dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  dm.dmPelsWidth = 1024;
  dm.dmPelsHeight = 600;
  ASSERT_EQ(ChangeDisplaySettingsW(&dm, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1024);
  // Everything else is Wine's.
  using Fn = int(WINAPI*)(int);
  Fn real = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetrics")));
  ASSERT_NE(real, nullptr);
  for (int index : {SM_CMONITORS, SM_CXICON, SM_CYCAPTION}) EXPECT_EQ(GetSystemMetrics(index), real(index)) << index;
}

// A window on its own thread, recording the WM_DISPLAYCHANGE it is sent.
class DisplayChangeListener {
 public:
  DisplayChangeListener() : m_thread([this] { Run(); }) {
    while (!m_ready.load()) Sleep(1);
  }
  ~DisplayChangeListener() {
    PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    m_thread.join();
  }
  bool WaitForChange(DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (m_count.load() == 0 && GetTickCount64() < deadline) Sleep(10);
    return m_count.load() != 0;
  }
  int count() const { return m_count.load(); }
  WPARAM wParam() const { return m_wParam; }
  LPARAM lParam() const { return m_lParam; }
  DWORD handlerThread() const { return m_handlerThread; }
  DWORD threadId() const { return m_threadId; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DISPLAYCHANGE) {
      auto* self = reinterpret_cast<DisplayChangeListener*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      self->m_wParam = wp;
      self->m_lParam = lp;
      self->m_handlerThread = GetCurrentThreadId();
      self->m_count.fetch_add(1);
      return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  void Run() {
    m_threadId = GetCurrentThreadId();
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KdDisplayChangeListener";
    RegisterClassW(&wc);
    kd::UniqueHwnd window(CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                        wc.hInstance, nullptr));
    SetWindowLongPtrW(window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts
    m_ready.store(true);
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }

  std::atomic<bool> m_ready{false};
  std::atomic<int> m_count{0};
  WPARAM m_wParam = 0;
  LPARAM m_lParam = 0;
  DWORD m_handlerThread = 0;
  DWORD m_threadId = 0;
  std::thread m_thread;
};

TEST_F(DisplayTest, ModeChangeIsAnnouncedToTopLevelWindows) {
  DisplayChangeListener listener;
  DEVMODEW same = Depth(32);
  ASSERT_EQ(ChangeDisplaySettingsW(&same, 0), DISP_CHANGE_SUCCESSFUL);
  DEVMODEW dm = Depth(16);
  ASSERT_EQ(ChangeDisplaySettingsW(&dm, 0), DISP_CHANGE_SUCCESSFUL);
  ASSERT_TRUE(listener.WaitForChange(10000));
  // Only the real change was announced, on the window's own thread.
  EXPECT_EQ(listener.count(), 1);
  EXPECT_EQ(listener.wParam(), 16u);
  EXPECT_EQ(listener.lParam(), MAKELPARAM(1366, 768));
  EXPECT_EQ(listener.handlerThread(), listener.threadId());
}

TEST_F(DisplayTest, ChangesAreJournalled) {
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  DEVMODEW bad = Depth(24);
  DEVMODEW good = Depth(16);
  ASSERT_EQ(ChangeDisplaySettingsW(&bad, 0), DISP_CHANGE_BADMODE);
  ASSERT_EQ(ChangeDisplaySettingsW(&good, 0), DISP_CHANGE_SUCCESSFUL);
  std::vector<std::wstring> seen;
  for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) {
    if (e.component == L"display") seen.push_back(e.event + L" " + e.Get(L"bpp") + L" " + e.Get(L"result"));
  }
  const std::vector<std::wstring> expected = {L"ChangeDisplaySettingsW 24 -2", L"mode-changed 16 ",
                                              L"ChangeDisplaySettingsW 16 0"};
  EXPECT_EQ(seen, expected);
}

// Runs this program again, in a process of its own, for DisplayChild only.
DWORD RunChild(DWORD expectBits) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_filter=DisplayChild.*";
  SetEnvironmentVariableW(kChildEnv, std::to_wstring(expectBits).c_str());
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const BOOL started =
      CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(kChildEnv, nullptr);
  if (!started) return static_cast<DWORD>(-1);
  kd::UniqueHandle process(pi.hProcess);
  kd::UniqueHandle thread(pi.hThread);
  DWORD code = static_cast<DWORD>(-2);
  if (WaitForSingleObject(process.get(), 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.get(), &code);
  return code;
}

TEST_F(DisplayTest, ColourDepthPersistsAcrossProcesses) {
  DEVMODEW dm = Depth(16);
  ASSERT_EQ(ChangeDisplaySettingsW(&dm, 0), DISP_CHANGE_SUCCESSFUL);
  const sim::journal::Mark mark = sim::journal::CurrentMark();
  EXPECT_EQ(RunChild(16), 0u);
  // The child asked the machine itself.
  bool childAsked = false;
  for (const sim::journal::Entry& e : sim::journal::ReadSince(mark)) {
    if (e.pid != GetCurrentProcessId() && e.event == L"EnumDisplaySettingsW" && e.Get(L"bpp") == L"16") {
      childAsked = true;
    }
  }
  EXPECT_TRUE(childAsked);
}

// The child's half of ColourDepthPersistsAcrossProcesses.
TEST(DisplayChild, SeesTheDepthItsParentSet) {
  wchar_t expect[16];
  if (GetEnvironmentVariableW(kChildEnv, expect, 16) == 0) GTEST_SKIP() << "runs as a child process only";
  EXPECT_EQ(Current().dmBitsPerPel, static_cast<DWORD>(std::wcstoul(expect, nullptr, 10)));
}

}  // namespace
