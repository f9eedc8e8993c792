#include "notice_window.h"

#include <string>

#include "journal.h"

namespace osd {
namespace {

// Notice ids in the low word: mode notices on the child, step notices.
constexpr WORD kModeNoticeId = 108;
constexpr WORD kStepNoticeId = 202;

const wchar_t* NoticeKind(WORD id) {
  switch (id) {
    case kModeNoticeId: return L"mode";
    case kStepNoticeId: return L"step";
    default: return L"other";
  }
}

}  // namespace

const wchar_t* ClassName(Kind kind) { return kind == Kind::kNew ? L"CNewOsd" : L"KRVOSD"; }
const wchar_t* Title(Kind kind) { return kind == Kind::kNew ? L"RAROVE2" : L"KRVOSD"; }

bool NoticeWindow::Create(HINSTANCE instance, Kind kind) {
  m_kind = kind;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &NoticeWindow::WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = ClassName(kind);
  if (!::RegisterClassExW(&wc)) return false;
  // Hidden until a notice would show; the agent finds it by class and title.
  m_hwnd = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, ClassName(kind), Title(kind), WS_POPUP, 0, 0, 300, 80,
                             nullptr, nullptr, instance, this);
  if (!m_hwnd) return false;
  if (kind == Kind::kNew) {
    m_child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 300, 80, m_hwnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNoticeChildId)), instance, nullptr);
    if (!m_child) return false;
  }
  return true;
}

LRESULT CALLBACK NoticeWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<NoticeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->m_hwnd = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<NoticeWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->HandleMessage(message, wParam, lParam) : ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT NoticeWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      return 0;
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
      OnEndSession(message, wParam);
      return TRUE;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(m_hwnd, message, wParam, lParam);
  }
}

void NoticeWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  const WORD id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  const HWND target = reinterpret_cast<HWND>(lParam);
  sim::journal::Append(L"osd", L"command",
                       sim::journal::Details()
                           .Add(L"window", ClassName(m_kind))
                           .AddHex(L"wparam", wParam)
                           .Add(L"notice", NoticeKind(id))
                           .Add(L"id", id)
                           .Add(L"code", code)
                           .AddHex(L"lparam", static_cast<ULONG_PTR>(lParam))
                           .Add(L"child", target != nullptr && target == m_child ? 1 : 0));
  if (m_child) {
    const std::wstring text = std::wstring(NoticeKind(id)) + L" notice " + std::to_wstring(code);
    ::SetWindowTextW(m_child, text.c_str());
  }
}

void NoticeWindow::OnEndSession(UINT message, WPARAM wParam) {
  sim::journal::Append(L"osd", message == WM_QUERYENDSESSION ? L"query-end-session" : L"end-session",
                       sim::journal::Details().Add(L"ending", static_cast<long long>(wParam)));
}

}  // namespace osd
