// Quillon.exe (sim flavour) as a process on the virtual notebook, seen as a
// user and the agent see it: one window of class "#32770" titled
// "Kindlemark Deriri".
#include <windows.h>

#include <gtest/gtest.h>

#include "machine_profile.h"
#include "process_helpers.h"
#include "unique_handle.h"

namespace {

constexpr DWORD kBound = 30000;
constexpr wchar_t kClass[] = L"#32770";
constexpr wchar_t kTitle[] = L"Kindlemark Deriri";
constexpr int kCloseButton = 1040;
constexpr int kMinimizeButton = 1039;

BOOL CALLBACK CountTitled(HWND window, LPARAM param) {
  wchar_t title[64] = L"";
  GetWindowTextW(window, title, 64);
  if (lstrcmpW(title, kTitle) == 0) ++*reinterpret_cast<int*>(param);
  return TRUE;
}

int WindowsTitled() {
  int count = 0;
  EnumWindows(CountTitled, reinterpret_cast<LPARAM>(&count));
  return count;
}

bool IsShown(HWND window) { return IsWindowVisible(window) != FALSE; }

bool WaitFor(bool (*condition)(HWND), HWND window) {
  for (DWORD waited = 0; waited < kBound; waited += 50) {
    if (condition(window)) return true;
    Sleep(50);
  }
  return false;
}

class QuillonProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::ResetMachine(sim::kDefaultProfile));
    ASSERT_TRUE(Start(&m_quillon));
    m_window = testsupport::WaitForWindow(kClass, kTitle, kBound);
    ASSERT_NE(m_window, nullptr);
    // The title is set while the dialog is still being initialised; it is
    // shown when that is done.
    ASSERT_TRUE(WaitFor(IsShown, m_window));
  }
  void TearDown() override { sim::ResetMachine(sim::kDefaultProfile); }

  static bool Start(testsupport::ChildProcess* process) {
    return process->Start(testsupport::BuildDirectory() + L"\\sim\\Quillon.exe", L"");
  }

  testsupport::ChildProcess m_quillon;
  HWND m_window = nullptr;
};

TEST_F(QuillonProcess, ShowsItsShapedTranslucentWindow) {
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(m_window, &key, &alpha, &flags));
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY | LWA_ALPHA));
  EXPECT_EQ(key, RGB(255, 0, 255));
  EXPECT_EQ(alpha, 238);
  EXPECT_EQ(GetWindowLongW(m_window, GWL_EXSTYLE), WS_EX_LAYERED);

  RECT r;
  GetWindowRect(m_window, &r);
  EXPECT_EQ(r.right - r.left, 789);
  EXPECT_EQ(r.bottom - r.top, 523);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(m_window, region), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(region, 0, 0));      // the rounded corner is cut away
  EXPECT_TRUE(PtInRegion(region, 394, 261));   // the middle is the window
  DeleteObject(region);

  // The shadow: a click-through layered window the dialog owns, 6 pixels
  // beyond each of its edges.
  HWND shadow = FindWindowW(L"LorrelShadowWnd", nullptr);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(GetWindow(shadow, GW_OWNER), m_window);
  EXPECT_TRUE(WaitFor(IsShown, shadow));
  RECT s;
  GetWindowRect(shadow, &s);
  EXPECT_EQ(s.left, r.left - 6);
  EXPECT_EQ(s.bottom, r.bottom + 6);
}

TEST_F(QuillonProcess, ASecondStartEndsSilentlyAndLeavesTheFirstAlone) {
  testsupport::ChildProcess second;
  ASSERT_TRUE(Start(&second));
  DWORD code = 1;
  ASSERT_TRUE(second.WaitExit(kBound, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(WindowsTitled(), 1);
  EXPECT_EQ(FindWindowW(kClass, kTitle), m_window);
  EXPECT_TRUE(IsWindowVisible(m_window));
  EXPECT_TRUE(m_quillon.IsRunning());
}

TEST_F(QuillonProcess, EnterAndEscapeNeitherSaveNorClose) {
  HWND ok = GetDlgItem(m_window, IDOK);
  ASSERT_NE(ok, nullptr);
  for (HWND target : {m_window, ok}) {
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
      PostMessageW(target, WM_KEYDOWN, key, 0);
      PostMessageW(target, WM_KEYUP, key, 0);
    }
  }
  // Taken after the keys: once the window is minimised, they were handled.
  PostMessageW(m_window, WM_COMMAND, kMinimizeButton, 0);
  ASSERT_TRUE(WaitFor([](HWND w) { return IsIconic(w) != FALSE; }, m_window));
  EXPECT_TRUE(m_quillon.IsRunning());
  EXPECT_TRUE(IsWindow(m_window));
}

TEST_F(QuillonProcess, ClosesByOkCancelAndTheCloseButtonOnly) {
  for (int button : {IDCANCEL, kCloseButton, IDOK}) {
    if (!m_quillon.IsRunning()) {
      ASSERT_TRUE(Start(&m_quillon));
      m_window = testsupport::WaitForWindow(kClass, kTitle, kBound);
      ASSERT_NE(m_window, nullptr);
      ASSERT_TRUE(WaitFor(IsShown, m_window));
    }
    PostMessageW(m_window, WM_COMMAND, button, 0);
    DWORD code = 1;
    ASSERT_TRUE(m_quillon.WaitExit(kBound, &code)) << button;
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(testsupport::WaitForNoWindow(kClass, kTitle, kBound)) << button;
  }
}

TEST_F(QuillonProcess, KeepsItsGdiObjectsAcrossRepaints) {
  kd::UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, m_quillon.id()));
  ASSERT_TRUE(process);
  auto repaint = [this](int times) {
    for (int i = 0; i < times; ++i) {
      RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      // The end of a move or resize draws the shadow afresh.
      SendMessageW(m_window, WM_EXITSIZEMOVE, 0, 0);
    }
  };
  repaint(10);  // whatever painting creates once and keeps
  const DWORD before = GetGuiResources(process.get(), GR_GDIOBJECTS);
  ASSERT_GT(before, 0u);
  repaint(200);
  EXPECT_EQ(GetGuiResources(process.get(), GR_GDIOBJECTS), before);
}

}  // namespace
