#include "confirm_dialog.h"

#include <string>

#include "agent_state.h"
#include "registry_values.h"
#include "resource.h"

namespace agent {
namespace {

constexpr int kTextId = -1;
constexpr UINT kFlashCount = 2;
constexpr INT_PTR kAccepted = IDOK;
constexpr INT_PTR kNotAccepted = IDCANCEL;
constexpr int kDialogStringChars = 512;

struct DialogKind {
  UINT templateId;
  const wchar_t* title;
  DWORD repromptMs;
  const kd::reg::Value* suppression;
};

const DialogKind& Kind(ConfirmDialog dialog) {
  static const DialogKind kinds[] = {
      {IDD_SWITCHABLE_GRAPHICS_CONFIRM, L"VELK Q5N Deriri Switch", 3000, &kd::reg::kDontShowRareroMsg},
      {IDD_STEP_CONFIRM, L"VELK Kindlemark Deriri", 2000, &kd::reg::kDontShowZenthraMsg},
      {IDD_STEP_CONFIRM, L"VELK Kindlemark Deriri", 2000, &kd::reg::kDontShowQuoviMsg},
  };
  return kinds[static_cast<int>(dialog)];
}

// Shared by the three dialogs: the last answer and when it was given.
ULONGLONG g_lastDialogTick = 0;
INT_PTR g_lastResult = kNotAccepted;

struct DialogRun {
  const DialogKind* kind;
  std::vector<UINT> textIds;
  bool dontShowAgain = false;
};

void InitDialog(HWND dialog, DialogRun& run) {
  if (kd::reg::IsExactlyOne(*run.kind->suppression)) {
    ::EndDialog(dialog, kAccepted);
    return;
  }
  // A module of the dialog's own: the window thread's handlers may load and
  // free the shared one while this dialog is open.
  LanguageModule language(::GetModuleHandleW(nullptr));
  language.Load(Agent().directory);
  std::wstring text;
  for (UINT id : run.textIds) {
    if (!text.empty()) text += L'\n';
    text += language.LoadText(id, kDialogStringChars);
  }
  ::SetDlgItemTextW(dialog, kTextId, text.c_str());
  ::SetDlgItemTextW(dialog, IDC_DONT_SHOW_AGAIN, language.LoadText(IDS_DONT_SHOW_AGAIN).c_str());
  ::CheckDlgButton(dialog, IDC_DONT_SHOW_AGAIN, BST_UNCHECKED);
  run.dontShowAgain = false;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    InitDialog(dialog, *reinterpret_cast<DialogRun*>(lParam));
    return TRUE;
  }
  auto* run = reinterpret_cast<DialogRun*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  if (run == nullptr || message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      if (run->dontShowAgain) kd::reg::WriteDword(*run->kind->suppression, 1);
      ::EndDialog(dialog, kAccepted);
      return TRUE;
    case IDCANCEL:
      ::EndDialog(dialog, kNotAccepted);
      return TRUE;
    case IDC_DONT_SHOW_AGAIN:
      if (HIWORD(wParam) == BN_CLICKED) run->dontShowAgain = !run->dontShowAgain;
      return TRUE;
    default:
      return FALSE;
  }
}

void BringToFront(HWND dialog) {
  ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  FLASHWINFO flash = {};
  flash.cbSize = sizeof(flash);
  flash.hwnd = dialog;
  flash.dwFlags = FLASHW_ALL;
  flash.uCount = kFlashCount;
  ::FlashWindowEx(&flash);
}

}  // namespace

bool Confirm(ConfirmDialog dialog, std::initializer_list<UINT> textIds) {
  const DialogKind& kind = Kind(dialog);
  if (HWND open = ::FindWindowW(L"#32770", kind.title)) {
    BringToFront(open);
    return false;
  }
  if (::GetTickCount64() - g_lastDialogTick < kind.repromptMs && g_lastResult == kAccepted) return true;
  DialogRun run{&kind, textIds};
  INT_PTR result = ::DialogBoxParamW(Agent().instance, MAKEINTRESOURCEW(kind.templateId), nullptr, DialogProc,
                                     reinterpret_cast<LPARAM>(&run));
  if (result != kAccepted) result = kNotAccepted;
  g_lastResult = result;
  g_lastDialogTick = ::GetTickCount64();
  return result == kAccepted;
}

}  // namespace agent
