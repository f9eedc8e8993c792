#include "quillon_app.h"

#include <commctrl.h>

#include "object_names.h"
#include "quillon_dlg.h"
#include "unique_handle.h"
#include "wnd_shadow.h"

namespace {

constexpr DWORD kAllCommonControlClasses = 0xFF;

}  // namespace

CQuillonApp::~CQuillonApp() = default;

BOOL CQuillonApp::InitInstance(HINSTANCE instance) {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), kAllCommonControlClasses};
  ::InitCommonControlsEx(&controls);

  // Without UpdateLayeredWindow there is no shadow; nothing else changes.
  CWndShadow::Initialize(instance);

  if (!TakeSingleInstance()) return FALSE;

  CQuillonDlg dialog(instance);
  dialog.DoModal();
  return FALSE;
}

bool CQuillonApp::TakeSingleInstance() {
  kd::UniqueHandle running(::OpenMutexW(SYNCHRONIZE, FALSE, kd::names::kSettingsMutex));
  if (running) return false;
  m_instanceMutex = ::CreateMutexW(nullptr, TRUE, kd::names::kSettingsMutex);
  // Another start created it between the two calls, or the name belongs to
  // an object of another kind: either way this one does not run.
  if (m_instanceMutex == nullptr || ::GetLastError() == ERROR_ALREADY_EXISTS) return false;
  return true;
}
