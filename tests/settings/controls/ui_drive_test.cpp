// The skinned controls driven from outside, as a person drives them: the
// test dialog runs on a thread of its own with its own message loop, and
// notebook.exe, another process, lists, reads, clicks, chooses, ticks and
// slides its controls by the window's title.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controls_dialog.h"
#include "controls_test_ids.h"
#include "process_helpers.h"

namespace controls_test {
namespace {

// notebook.exe finds the dialog by this title, and Run sets it as the window text.
constexpr wchar_t kTitle[] = L"Skinned controls under the hand";
// kRunTimeoutMs bounds each notebook.exe run. kWaitMs bounds how long Notes waits for the dialog
// thread's answer.
constexpr DWORD kRunTimeoutMs = 60000;
constexpr DWORD kWaitMs = 10000;
// Asks the dialog's thread for a copy of what the dialog was told; being
// posted, it is taken after everything posted to the thread before it.
constexpr UINT kCopyNotes = WM_APP + 1;

// The test dialog on its own thread, filled as the settings dialog fills it.
class DialogHost {
 public:
  // Waits under the mutex until Run has published m_dialog and m_threadId. The predicate also
  // covers a notify that arrives before the wait starts.
  DialogHost() {
    m_thread = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ready; });
  }
  ~DialogHost() {
    ::PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    // WM_QUIT makes GetMessageW return 0. Run then destroys the dialog on its own thread before
    // the join returns.
    m_thread.join();
  }
  DialogHost(const DialogHost&) = delete;
  DialogHost& operator=(const DialogHost&) = delete;

  HWND item(int id) const { return ::GetDlgItem(m_dialog, id); }

  // What the dialog was told since the last Clear, once the thread took
  // everything posted to it until now.
  std::vector<Note> Notes() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_asked is raised under the lock, and the wait releases the lock so the dialog thread can
    // answer. On timeout, the previous copy is returned.
    const unsigned asked = ++m_asked;
    ::PostThreadMessageW(m_threadId, kCopyNotes, 0, 0);
    m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return m_answered >= asked; });
    return m_copy;
  }
  void Clear() {
    Notes();
    // The dialog's notes only grow, so Clear remembers a count and NewNotes returns what follows
    // it.
    m_cleared = m_copy.size();
  }
  std::vector<Note> NewNotes() {
    std::vector<Note> all = Notes();
    // Guards the slice against a copy shorter than the count remembered at Clear.
    if (all.size() < m_cleared) return {};
    return std::vector<Note>(all.begin() + static_cast<std::ptrdiff_t>(m_cleared), all.end());
  }

 private:
  void Run() {
    // The dialog is created on this thread, so all its messages pass through the loop below.
    auto dialog = std::make_unique<ControlsDialog>();
    ::SetWindowTextW(dialog->hwnd(), kTitle);
    HWND combo = dialog->sleepAfter.hwnd();
    for (const wchar_t* text : {L"1 minute", L"2 minutes", L"5 minutes", L"15 minutes", L"Never"}) {
      ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    HWND devices = dialog->devices.hwnd();
    for (const wchar_t* name : {L"Camera", L"Bluetooth", L"Wireless", L"Card reader", L"Optical drive", L"Modem"}) {
      ::SendMessageW(devices, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    ::SendMessageW(devices, LB_SETSEL, TRUE, 0);  // "Camera" ticked by the program
    // These fillings are what the entries test expects: mode 1 pushed, "1 minute" at index 0 of
    // five, and "Camera" ticked among six devices.
    dialog->modes[0].SetState(quillon::kStateSelected);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_dialog = dialog->hwnd();
      m_threadId = ::GetCurrentThreadId();
      MSG peek;
      ::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here
      // The flag and handles are set under the lock, and waiters are woken only after it is
      // released.
      m_ready = true;
    }
    m_changed.notify_all();

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      // A thread message has no window and is never dispatched, so it has to be caught here.
      // Setting m_answered to m_asked answers every request posted so far.
      if (msg.hwnd == nullptr && msg.message == kCopyNotes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_copy = dialog->notes;
        m_answered = m_asked;
        m_changed.notify_all();
        continue;
      }
      // Gives the modeless dialog keyboard navigation, as a modal one would have.
      if (::IsDialogMessageW(dialog->hwnd(), &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }

  std::thread m_thread;
  // The mutex guards m_ready, m_dialog, m_threadId, m_asked, m_answered and m_copy. m_cleared is
  // used only on the test thread.
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_ready = false;
  HWND m_dialog = nullptr;
  DWORD m_threadId = 0;
  unsigned m_asked = 0;
  unsigned m_answered = 0;
  std::vector<Note> m_copy;
  size_t m_cleared = 0;
};

// Runs `notebook.exe ui "<title>" <arguments>` and returns its exit code and captured output.
testsupport::CapturedRun Ui(const std::wstring& arguments) {
  return testsupport::RunCaptured(testsupport::BuildDirectory() + L"\\sim\\notebook\\notebook.exe",
                                  L"ui \"" + std::wstring(kTitle) + L"\" " + arguments, kRunTimeoutMs);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<Note> Only(const std::vector<Note>& notes, UINT message) {
  std::vector<Note> found;
  for (const Note& n : notes) {
    if (n.message == message) found.push_back(n);
  }
  return found;
}

std::vector<WORD> CommandCodes(const std::vector<Note>& notes, int id) {
  std::vector<WORD> codes;
  for (const Note& n : Only(notes, WM_COMMAND)) {
    if (LOWORD(n.wParam) == id) codes.push_back(HIWORD(n.wParam));
  }
  return codes;
}

// Each test gets a fresh dialog on a fresh thread, alive for the whole test.
class UiDrive : public testing::Test {
 protected:
  DialogHost host;
};

TEST_F(UiDrive, ListsEveryControlWithWhatItShows) {
  const testsupport::CapturedRun run = Ui(L"--entries");
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  const std::vector<std::string> lines = {
      "\"Skinned controls under the hand\" #32770 visible\n",
      "  1001 Button button visible enabled text=\"High Performance\" checked=0 pushed=1\n",
      "  1002 Button button visible enabled text=\"Entertainment\" checked=0 pushed=0\n",
      "  1011 ComboBox combo visible enabled text=\"1 minute\" selected=\"1 minute\" index=0 count=5\n",
      "    #3 \"15 minutes\"\n",
      "  1009 Static slider visible enabled text=\"\" pos=0 min=0 max=100\n",
      "  9999 ListBox checklist visible enabled text=\"\" ticked=\"Camera\" count=6\n",
      "    #5 \"Modem\"\n",
      "  1023 Static static visible enabled text=\"Processor power management\"\n",
  };
  // Each line is looked for anywhere in the output, so the order of the lines is not checked.
  for (const std::string& line : lines) EXPECT_TRUE(Has(run.output, line)) << line << "in\n" << run.output;
}

TEST_F(UiDrive, ClickOnARadioSelectsItAndTellsTheDialog) {
  host.Clear();
  testsupport::CapturedRun run = Ui(L"click 1002");
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(run.output, "1002 Button button visible enabled text=\"Entertainment\" checked=0 pushed=1\n");
  // The click produced exactly one notification, BN_CLICKED.
  EXPECT_EQ(CommandCodes(host.NewNotes(), IDC_MODE2), std::vector<WORD>{BN_CLICKED});
  // The dialog released the mode chosen before.
  run = Ui(L"read 1001");
  EXPECT_TRUE(Has(run.output, " pushed=0\n")) << run.output;
}

TEST_F(UiDrive, ChooseOpensTheListAndPicksTheEntry) {
  struct Case {
    const wchar_t* entry;
    const char* shown;
  };
  // An entry can be named by its quoted text, by #index, or by its text in any case.
  const std::vector<Case> cases = {
      {L"\"15 minutes\"", "selected=\"15 minutes\" index=3"},
      {L"#1", "selected=\"2 minutes\" index=1"},
      {L"never", "selected=\"Never\" index=4"},  // without regard to case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown);
    host.Clear();
    ASSERT_EQ(Ui(L"choose 1011 " + std::wstring(c.entry)).exitCode, 0u);
    const std::vector<WORD> codes = CommandCodes(host.NewNotes(), IDC_SLEEP_AFTER);
    // Exactly one selection change, inside a drop-down and close-up pair.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELCHANGE), 1) << codes.size();
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_DROPDOWN), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_CLOSEUP), codes.end());
    const testsupport::CapturedRun read = Ui(L"read 1011");
    EXPECT_TRUE(Has(read.output, c.shown)) << read.output;
    // The list is closed again after the pick.
    EXPECT_FALSE(Has(read.output, "dropped")) << read.output;
  }
}

TEST_F(UiDrive, SlideDragsTheThumbAndTheDialogHearsIt) {
  const std::vector<int> values = {60, 25, 100, 0};
  // from tracks where the previous run left the thumb, since the dialog persists across cases.
  int from = 0;
  for (int value : values) {
    SCOPED_TRACE(value);
    host.Clear();
    testsupport::CapturedRun run = Ui(L"slide 1009 " + std::to_wstring(value));
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Has(run.output, " pos=" + std::to_string(value) + " min=0 max=100\n")) << run.output;
    const std::vector<Note> notes = host.NewNotes();
    const std::vector<Note> moving = Only(notes, kSliderMovingMessage);
    const std::vector<Note> moved = Only(notes, kSliderMovedMessage);
    // Dragged through the values between, each told once, in order.
    ASSERT_FALSE(moving.empty());
    EXPECT_EQ(moving.back().lParam, value);
    for (size_t i = 1; i < moving.size(); ++i) {
      // Every moving value must step the same way as the drag: upward when the target is above
      // from, downward otherwise.
      EXPECT_EQ(moving[i].lParam > moving[i - 1].lParam, value > from) << i;
    }
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].wParam, static_cast<WPARAM>(IDC_MAX_STATE));
    EXPECT_EQ(moved[0].lParam, value);
    from = value;
  }
}

TEST_F(UiDrive, TickAndUntickChangeOnlyThatEntry) {
  struct Case {
    const wchar_t* arguments;
    const char* ticked;
  };
  // The state carries from case to case. Ticking an entry that is already ticked changes nothing,
  // and "Modem" at index 5 lies below the visible rows. The trailing space makes each string match
  // the whole tick list.
  const std::vector<Case> cases = {
      {L"tick 9999 Bluetooth", "ticked=\"Camera\",\"Bluetooth\" "},
      {L"tick 9999 Bluetooth", "ticked=\"Camera\",\"Bluetooth\" "},  // already ticked: left as it is
      {L"untick 9999 #0", "ticked=\"Bluetooth\" "},
      {L"tick 9999 Modem", "ticked=\"Bluetooth\",\"Modem\" "},  // below the list's fold
      {L"untick 9999 Camera", "ticked=\"Bluetooth\",\"Modem\" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.arguments);
    const testsupport::CapturedRun run = Ui(c.arguments);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Has(run.output, c.ticked)) << run.output;
  }
}

TEST_F(UiDrive, RefusesWhatAPersonCouldNotDo) {
  // The clear comes before hiding and disabling, so the final check covers the refused runs as
  // well.
  host.Clear();
  ::ShowWindow(host.item(IDC_PAGE_PLUGGED), SW_HIDE);
  ::EnableWindow(host.item(IDC_SAVE), FALSE);
  struct Case {
    const wchar_t* arguments;
    DWORD exitCode;
    const char* message;
  };
  // Exit code 1 refuses something about a control, and 2 reports a malformed command line.
  const std::vector<Case> cases = {
      {L"click 4242", 1, "has no control 4242"},
      {L"click 1006", 1, "control 1006 is hidden"},
      {L"click 1000", 1, "control 1000 is disabled"},
      {L"choose 1011 Sometimes", 1, "control 1011 has no entry \"Sometimes\""},
      {L"choose 1011 #5", 1, "control 1011 has no entry \"#5\""},
      {L"tick 9999 Printer", 1, "control 9999 has no entry \"Printer\""},
      {L"tick 1011 Never", 1, "control 1011: it is not a check list"},
      {L"choose 1009 #1", 1, "control 1009 is not a list"},
      {L"slide 1009 101", 1, "control 1009: it takes 0 to 100"},
      {L"slide 1011 3", 1, "control 1011: it is not a slider"},
      {L"slide 1009 many", 2, "usage: notebook ui"},
      {L"press 1001", 2, "usage: notebook ui"},
      {L"click", 2, "usage: notebook ui"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.arguments);
    const testsupport::CapturedRun run = Ui(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(Has(run.output, c.message)) << run.output;
  }
  // Nothing reached the dialog.
  EXPECT_TRUE(host.NewNotes().empty());

  const testsupport::CapturedRun absent = testsupport::RunCaptured(
      testsupport::BuildDirectory() + L"\\sim\\notebook\\notebook.exe", L"ui \"No such window\" click 1001",
      kRunTimeoutMs);
  // A title that matches no window is refused with exit code 1.
  EXPECT_EQ(absent.exitCode, 1u);
  EXPECT_TRUE(Has(absent.output, "no window titled \"No such window\" is open")) << absent.output;
}

}  // namespace
}  // namespace controls_test
